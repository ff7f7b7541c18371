// XML QoS profiles: reading QoS policy and entity QoS elements into records.
#include "QNQosLibrary.h"

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "QNString.h"
#include "QoSHelper.h"
#include "QosLog.h"

namespace {

const char* const kUnit = "qndds/src/QNDDSCoreImplement/QNQosLibrary";

unsigned lineOf(const QNXMLElement* element)
{
    return QNXMLGetTagLineNumber(element);
}

void logErrorIn(QNXMLElement* element)
{
    QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] error in <%s>.", lineOf(element), element->name);
}

void logUnknown(QNXMLElement* child, QNXMLElement* parent)
{
    QOS_LOG(kUnit, QNLOG_WARNING, "line[%u] ignore unknown tag <%s> in <%s>", lineOf(child), child->name,
            parent->name);
}

bool named(const QNXMLElement* element, const char* name)
{
    return element != NULL && element->name != NULL && strcmp(element->name, name) == 0;
}

/* ------------------------------------------------------------ walking */

enum Check { CHECK_NONE, CHECK_SINGLE, CHECK_SINGLE_LEAF };

typedef std::function<QN_INT32(QNXMLElement*)> ReadFn;

// One child element a reader accepts.
struct Rule {
    const char* name;
    Check check;
    ReadFn read;
    bool quiet;  // a failure of its value logs its own message only
};

Rule rule(const char* name, Check check, ReadFn read, bool quiet = false)
{
    Rule r;
    r.name = name;
    r.check = check;
    r.read = std::move(read);
    r.quiet = quiet;
    return r;
}

QN_INT32 applyCheck(Check check, QNXMLElement* child)
{
    switch (check) {
    case CHECK_SINGLE:
        return QNXMLIsSingleElement(child);
    case CHECK_SINGLE_LEAF:
        return QNXMLIsSingleLeafElement(child);
    default:
        return 0;
    }
}

// Visits the first element of each distinct child name in order of first
// appearance and reads it by its rule; an unknown name is a warning. With
// warnRepeated, the later elements of a name read without a check draw a
// warning, so no setting of a profile is dropped unnoticed.
QN_INT32 readChildren(QNXMLElement* element, const std::vector<Rule>& rules, bool warnRepeated = false)
{
    for (QNXMLElement* child = element->child; child != NULL; child = child->sibling) {
        const Rule* found = NULL;
        for (const Rule& r : rules) {
            if (named(child, r.name)) {
                found = &r;
                break;
            }
        }
        if (found == NULL) {
            logUnknown(child, element);
            continue;
        }
        if (applyCheck(found->check, child) != 0) {
            logErrorIn(child);
            return -1;
        }
        if (found->read(child) != 0) {
            if (!found->quiet) {
                logErrorIn(child);
            }
            return -1;
        }
        if (warnRepeated && found->check == CHECK_NONE) {
            for (QNXMLElement* again = child->next; again != NULL; again = again->next) {
                QOS_LOG(kUnit, QNLOG_WARNING, "line[%u] ignore repeated <%s> in <%s>", lineOf(again), again->name,
                        element->name);
            }
        }
    }
    return 0;
}

/* ------------------------------------------------------ field readers */

ReadFn boolField(DDS_Boolean* field)
{
    return [field](QNXMLElement* c) { return QNStringToBoolean(QNXMLText(c), field); };
}

ReadFn countField(DDS_Long* field)
{
    return [field](QNXMLElement* c) { return QNStringToInt32wUnlimited(QNXMLText(c), field); };
}

// Unsigned fields keep the 32-bit pattern of the number read.
ReadFn countFieldU(DDS_ULong* field)
{
    return [field](QNXMLElement* c) {
        QN_INT32 v = (QN_INT32)*field;
        const QN_INT32 rc = QNStringToInt32wUnlimited(QNXMLText(c), &v);
        *field = (DDS_ULong)v;
        return rc;
    };
}

ReadFn intField(DDS_Long* field)
{
    return [field](QNXMLElement* c) { return QNStringToInt32(QNXMLText(c), field); };
}

ReadFn intFieldU(DDS_ULong* field)
{
    return [field](QNXMLElement* c) {
        QN_INT32 v = (QN_INT32)*field;
        const QN_INT32 rc = QNStringToInt32(QNXMLText(c), &v);
        *field = (DDS_ULong)v;
        return rc;
    };
}

ReadFn durationField(DDS_Duration_t* field)
{
    return [field](QNXMLElement* c) { return DurationFromXMLElement(field, c); };
}

ReadFn stringSeqField(DDS_StringSeq* field)
{
    return [field](QNXMLElement* c) { return QNStringSeqFromXMLElement(field, c); };
}

template <class K>
ReadFn enumField(K* field, QN_INT32 (*parse)(const char*, K*))
{
    return [field, parse](QNXMLElement* c) { return parse(QNXMLText(c), field); };
}

// Texts of the log policy: the bytes and one terminating zero.
ReadFn textField(DDS_CharSeq* field)
{
    return [field](QNXMLElement* c) {
        const char* text = QNXMLText(c);
        const size_t n = strlen(text) + 1;
        if (n > 0xffffffffu) {
            return -1;
        }
        return DDS_CharSeq_from_array(field, text, (DDS_ULong)n) ? 0 : -1;
    };
}

/* -------------------------------------------------------- enumerators */

struct EnumName {
    const char* name;  // with its "DDS_" prefix
    int value;
};

// Finds the text among the names, with or without the "DDS_" prefix when
// allowShort; logs the kind's message otherwise.
QN_INT32 enumFromString(const char* text, const EnumName* names, size_t count, bool allowShort, const char* message,
                        int* value)
{
    for (size_t i = 0; text != NULL && i < count; ++i) {
        if (strcmp(text, names[i].name) == 0 || (allowShort && strcmp(text, names[i].name + 4) == 0)) {
            *value = names[i].value;
            return 0;
        }
    }
    QOS_LOG(kUnit, QNLOG_ERROR, message, text != NULL ? text : "");
    return -1;
}

template <class K, size_t N>
QN_INT32 enumParse(const char* text, K* kind, const EnumName (&names)[N], const char* message, bool allowShort = true)
{
    int v = 0;
    if (enumFromString(text, names, N, allowShort, message, &v) != 0) {
        return -1;
    }
    *kind = (K)v;
    return 0;
}

#define QOS_ENUM(x) {#x, x}

const EnumName kDurability[] = {QOS_ENUM(DDS_VOLATILE_DURABILITY_QOS), QOS_ENUM(DDS_TRANSIENT_LOCAL_DURABILITY_QOS),
                                QOS_ENUM(DDS_TRANSIENT_DURABILITY_QOS), QOS_ENUM(DDS_PERSISTENT_DURABILITY_QOS)};
const EnumName kHistory[] = {QOS_ENUM(DDS_KEEP_LAST_HISTORY_QOS), QOS_ENUM(DDS_KEEP_ALL_HISTORY_QOS)};
const EnumName kReliability[] = {QOS_ENUM(DDS_BEST_EFFORT_RELIABILITY_QOS), QOS_ENUM(DDS_RELIABLE_RELIABILITY_QOS)};
const EnumName kDestinationOrder[] = {QOS_ENUM(DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS),
                                      QOS_ENUM(DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS)};
const EnumName kLiveliness[] = {QOS_ENUM(DDS_AUTOMATIC_LIVELINESS_QOS),
                                QOS_ENUM(DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS),
                                QOS_ENUM(DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS)};
const EnumName kOwnership[] = {QOS_ENUM(DDS_SHARED_OWNERSHIP_QOS), QOS_ENUM(DDS_EXCLUSIVE_OWNERSHIP_QOS)};
const EnumName kAccessScope[] = {QOS_ENUM(DDS_INSTANCE_PRESENTATION_QOS), QOS_ENUM(DDS_TOPIC_PRESENTATION_QOS),
                                 QOS_ENUM(DDS_GROUP_PRESENTATION_QOS)};
const EnumName kPublishMode[] = {QOS_ENUM(DDS_SYNCHRONOUS_PUBLISH_MODE_QOS), QOS_ENUM(DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS)};
const EnumName kTypeConsistency[] = {QOS_ENUM(DDS_DISALLOW_TYPE_COERCION), QOS_ENUM(DDS_ALLOW_TYPE_COERCION)};
const EnumName kReceiverThread[] = {QOS_ENUM(DDS_THREAD_PER_PORT), QOS_ENUM(DDS_THREAD_PER_KIND),
                                    QOS_ENUM(DDS_THREAD_ALL_PORTS)};
const EnumName kReplacement[] = {
    QOS_ENUM(DDS_UNREGISTERED_INSTANCE_REPLACEMENT),        QOS_ENUM(DDS_ALIVE_INSTANCE_REPLACEMENT),
    QOS_ENUM(DDS_DISPOSED_INSTANCE_REPLACEMENT),            QOS_ENUM(DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT),
    QOS_ENUM(DDS_DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT), QOS_ENUM(DDS_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT)};
const EnumName kLogBackup[] = {QOS_ENUM(DDS_LOG_BACKUP_NOTUSED_QOS), QOS_ENUM(DDS_LOG_BACKUP_EXIST_FILE),
                               QOS_ENUM(DDS_LOG_BACKUP_FILE_SIZE_QOS), QOS_ENUM(DDS_LOG_BACKUP_TIME_INTERVAL_QOS)};
const EnumName kGateway[] = {QOS_ENUM(DDS_NO_FORWARD_GATEWAY_QOS), QOS_ENUM(DDS_SPDP_FORWARD_GATEWAY_QOS),
                             QOS_ENUM(DDS_SEDP_FORWARD_GATEWAY_QOS), QOS_ENUM(DDS_USER_FORWARD_GATEWAY_QOS),
                             QOS_ENUM(DDS_USER_FORWARD_ONLY_GATEWAY_QOS)};

#undef QOS_ENUM

QN_INT32 logBackupKindFromString(const char* text, DDS_LogBackupKind* kind)
{
    return enumParse(text, kind, kLogBackup, "error in DDS_LogBackupKind (%s).");
}

QN_INT32 gatewayKindFromString(const char* text, DDS_GatewayQosPolicyKind* kind)
{
    return enumParse(text, kind, kGateway, "error in GatewayQosPolicyKind (%s).", false);
}

/* ------------------------------------------------------ octet data */

// The three data policies share their one child, the octet data value.
QN_INT32 octetDataFromXMLElement(DDS_CharSeq* data, QNXMLElement* element)
{
    QNXMLElement* value = element->child;
    if (value == NULL) {
        return 0;
    }
    if (value->ordered != NULL) {
        logErrorIn(value);
        return -1;
    }
    if (!named(value, "value")) {
        QOS_LOG(kUnit, QNLOG_WARNING, "line[%u] unknown tag <%s> in <%s>", lineOf(value), value->name, element->name);
        return -1;
    }
    if (QNXMLAttr(value, "sequenceMaxLength") != NULL) {
        if (ParseHexQosDataXMLElement(value, data) != 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] error in <%s>, failed to parse value.", lineOf(value), element->name);
            return -1;
        }
        return 0;
    }
    if (QNXMLIsSingleLeafElement(value) != 0 || textField(data)(value) != 0) {
        logErrorIn(value);
        return -1;
    }
    return 0;
}

// One byte of the byte-list form: "0x" and hexadecimal digits, or a signed
// decimal number; -128 to 127.
bool byteFromText(const char* text, DDS_Char* byte)
{
    long v = 0;
    char* end = NULL;
    if (text[0] == '0' && text[1] == 'x') {
        v = strtol(text + 2, &end, 16);
        if (end == text + 2) {
            return false;
        }
    } else {
        v = strtol(text, &end, 10);
        if (end == text) {
            return false;
        }
    }
    if (v < -128 || v > 127) {
        return false;
    }
    *byte = (DDS_Char)(signed char)v;
    return true;
}

/* ------------------------------------------------------- sequences */

// Grows a full sequence to twice its maximum (1 from 0).
template <class TSeq, class SetMax>
bool growIfFull(TSeq* seq, SetMax setMaximum, const char* message)
{
    if (seq->_length != seq->_maximum) {
        return true;
    }
    const DDS_ULong newMax = seq->_maximum == 0 ? 1 : seq->_maximum * 2;
    if (newMax <= seq->_maximum || !setMaximum(seq, newMax)) {
        QOS_LOG(kUnit, QNLOG_ERROR, message, (int)seq->_maximum, (int)seq->_maximum);
        return false;
    }
    return true;
}

// The walk shared by string and integer sequences: items named element,
// other names before the first item skipped with a warning.
template <class TSeq>
QN_INT32 itemSeqFromXMLElement(TSeq* seq, QNXMLElement* element, const std::function<bool(TSeq*, QNXMLElement*)>& add)
{
    QNXMLElement* child = element->child;
    while (child != NULL) {
        if (!named(child, "element")) {
            logUnknown(child, element);
            child = child->sibling;
            continue;
        }
        if (QNXMLIsLeafElement(child) != 0) {
            logErrorIn(child);
            return -1;
        }
        if (child->sibling != NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] unknown tag <%s>.", lineOf(child), child->sibling->name);
            return -1;
        }
        if (!add(seq, child)) {
            return -1;
        }
        child = child->ordered;
    }
    return 0;
}

// The reading of a property element shared by both kinds: children name,
// value and propagate, each a single leaf.
template <class P>
QN_INT32 propertyItemFromXMLElement(P* property, QNXMLElement* element, const std::function<bool(P*, const char*)>& setValue,
                                    const std::function<void(P*)>& clear)
{
    for (QNXMLElement* child = element->child; child != NULL; child = child->sibling) {
        bool known = true;
        bool ok = true;
        if (named(child, "name")) {
            ok = QNXMLIsSingleLeafElement(child) == 0;
            if (ok) {
                const char* text = QNXMLText(child);
                const size_t n = strlen(text) + 1;
                char* copy = n <= 0xffffffffu ? static_cast<char*>(QNMalloc(NULL, (unsigned)n)) : NULL;
                ok = copy != NULL;
                if (ok) {
                    memcpy(copy, text, n);
                    QNDealloc(NULL, property->name);
                    property->name = copy;
                }
            }
        } else if (named(child, "value")) {
            ok = QNXMLIsSingleLeafElement(child) == 0 && setValue(property, QNXMLText(child));
        } else if (named(child, "propagate")) {
            ok = QNXMLIsSingleLeafElement(child) == 0 && QNStringToBoolean(QNXMLText(child), &property->propagate) == 0;
        } else {
            known = false;
        }
        if (!known) {
            logUnknown(child, element);
            continue;
        }
        if (!ok) {
            clear(property);
            logErrorIn(child);
            return -1;
        }
    }
    return 0;
}

// Appends the items of a property sequence element; any failure empties it.
template <class TSeq, class P>
QN_INT32 propertySeqFromXMLElement(TSeq* seq, QNXMLElement* element, bool (*setMaximum)(TSeq*, DDS_ULong),
                                   DDS_Boolean (*clear)(TSeq*), DDS_Boolean (*append)(TSeq*, const P*),
                                   QN_INT32 (*init)(P*, QNMemPool*, DDS_Boolean), QN_INT32 (*fini)(P*, QNMemPool*, DDS_Boolean),
                                   QN_INT32 (*readItem)(P*, QNXMLElement*))
{
    for (QNXMLElement* child = element->child; child != NULL; child = child->ordered) {
        if (!named(child, "element")) {
            clear(seq);
            logUnknown(child, element);
            return -1;
        }
        if (child->sibling != NULL) {
            clear(seq);
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] unknown tag <%s>.", lineOf(child), child->sibling->name);
            return -1;
        }
        if (!growIfFull(seq, setMaximum, "QNStringSetMaximum(%d %d) failed.")) {
            clear(seq);
            return -1;
        }
        P item;
        init(&item, NULL, DDS_BOOLEAN_FALSE);
        if (readItem(&item, child) != 0) {
            fini(&item, NULL, DDS_BOOLEAN_FALSE);
            clear(seq);
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] unknown tag <%s>.", lineOf(child),
                    child->sibling != NULL ? child->sibling->name : "nil");
            return -1;
        }
        (void)append(seq, &item);
        fini(&item, NULL, DDS_BOOLEAN_FALSE);
    }
    return 0;
}

bool propertySetMaximum(DDS_PropertySeq* seq, DDS_ULong max)
{
    return DDS_PropertySeq_set_maximum(seq, max) != 0;
}

bool binaryPropertySetMaximum(DDS_BinaryPropertySeq* seq, DDS_ULong max)
{
    return DDS_BinaryPropertySeq_set_maximum(seq, max) != 0;
}

// The item readers fill a property whose texts it owns only while reading.
QN_INT32 propertyItemFinalize(DDS_Property_t* p, QNMemPool*, DDS_Boolean)
{
    QNDealloc(NULL, p->name);
    QNDealloc(NULL, p->value);
    p->name = NULL;
    p->value = NULL;
    return 0;
}

QN_INT32 binaryPropertyItemFinalize(DDS_BinaryProperty_t* p, QNMemPool*, DDS_Boolean)
{
    QNDealloc(NULL, p->name);
    p->name = NULL;
    DDS_OctetSeq_finalize(&p->value);
    return 0;
}

// The end of an entity QoS element: the consistency check of the record,
// whose failure is logged with the element's line and name.
const char* const kLogicError = "line[%u] logic error in <%s>.";

QN_INT32 logicCheck(QNXMLElement* element, bool consistent, const char* format)
{
    if (!consistent) {
        QOS_LOG(kUnit, QNLOG_ERROR, format, lineOf(element), element->name);
        return -1;
    }
    return 0;
}

// Adapts a policy reader to a rule.
template <class T>
ReadFn policy(T* field, QN_INT32 (*reader)(T*, QNXMLElement*))
{
    return [field, reader](QNXMLElement* c) { return reader(field, c); };
}

}  // namespace

/* ------------------------------------------------------ element checks */

QN_INT32 QNXMLIsSingleElement(QNXMLElement* element)
{
    if (element->next != NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] too many <%s> should maxOccurs is 1.", lineOf(element), element->name);
        return -1;
    }
    return 0;
}

QN_INT32 QNXMLIsLeafElement(QNXMLElement* element)
{
    if (element->child != NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] <%s> should be a leaf element.", lineOf(element), element->name);
        return -1;
    }
    return 0;
}

QN_INT32 QNXMLIsSingleLeafElement(QNXMLElement* element)
{
    if (element->next != NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] too many <%s> should maxOccurs is 1.", lineOf(element), element->name);
        return -1;
    }
    if (element->child != NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] <%s> not a leaf node.", lineOf(element), element->name);
        return -1;
    }
    return 0;
}

/* ------------------------------------------------------- value parsers */

QN_INT32 QNStringToBoolean(const char* text, DDS_Boolean* value)
{
    if (text != NULL && strcmp(text, "true") == 0) {
        *value = DDS_BOOLEAN_TRUE;
        return 0;
    }
    if (text != NULL && strcmp(text, "false") == 0) {
        *value = DDS_BOOLEAN_FALSE;
        return 0;
    }
    QOS_LOG(kUnit, QNLOG_ERROR, "Invalid boolean value: %s", text != NULL ? text : "");
    return -1;
}

QN_INT32 QNStringToInt32(const char* text, QN_INT32* value)
{
    if (text == NULL || text[0] == '\0') {
        *value = 0;
        return -1;
    }
    const size_t len = strlen(text);
    const bool hex = len > 2 && text[0] == '0' && text[1] == 'x';
    const unsigned base = hex ? 16 : 10;
    // Accumulated wider than 32 bits, so a value that does not fit is
    // refused instead of wrapping to another number.
    QN_UINT64 v = 0;
    for (const char* p = hex ? text + 2 : text; *p != '\0'; ++p) {
        unsigned digit = 0;
        if (*p >= '0' && *p <= '9') {
            digit = (unsigned)(*p - '0');
        } else if (hex && *p >= 'a' && *p <= 'f') {
            digit = (unsigned)(*p - 'a' + 10);
        } else if (hex && *p >= 'A' && *p <= 'F') {
            digit = (unsigned)(*p - 'A' + 10);
        } else {
            QOS_LOG(kUnit, QNLOG_ERROR, "invalid character %c in int32 value.", *p);
            return -1;
        }
        v = v * base + digit;
        if (v > 0xffffffffull) {
            QOS_LOG(kUnit, QNLOG_ERROR, "int32 value out of range (%s).", text);
            return -1;
        }
    }
    *value = (QN_INT32)(QN_UINT32)v;
    return 0;
}

QN_INT32 QNStringToInt32wUnlimited(const char* text, QN_INT32* value)
{
    if (text != NULL && strcmp(text, "LENGTH_UNLIMITED") == 0) {
        *value = -1;
        return 0;
    }
    if (QNStringToInt32(text, value) != 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "error in nonNegativeInteger_UNLIMITED (%s).", text != NULL ? text : "");
        return -1;
    }
    return 0;
}

QN_INT32 QNStringToDurationSec(const char* text, QN_INT32* value)
{
    if (text != NULL && (strcmp(text, "DURATION_INFINITY") == 0 || strcmp(text, "DURATION_INFINITE_SEC") == 0)) {
        *value = DDS_DURATION_INFINITE_SEC;
        return 0;
    }
    if (text != NULL && strcmp(text, "DURATION_ZERO_SEC") == 0) {
        *value = 0;
        return 0;
    }
    if (QNStringToInt32(text, value) != 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "error in nonNegativeInteger_Duration (%s).", text != NULL ? text : "");
        return -1;
    }
    return 0;
}

QN_INT32 QNStringToDurationNanoSec(const char* text, QN_UINT32* value)
{
    if (text != NULL && (strcmp(text, "DURATION_INFINITY") == 0 || strcmp(text, "DURATION_INFINITE_NSEC") == 0)) {
        *value = DDS_DURATION_INFINITE_NSEC;
        return 0;
    }
    if (text != NULL && strcmp(text, "DURATION_ZERO_NSEC") == 0) {
        *value = 0;
        return 0;
    }
    QN_INT32 v = (QN_INT32)*value;
    const QN_INT32 rc = QNStringToInt32(text, &v);
    *value = (QN_UINT32)v;
    if (rc != 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "error in nonNegativeInteger_Duration (%s).", text != NULL ? text : "");
        return -1;
    }
    return 0;
}

QN_INT32 DurabilityQosPolicyKindFromString(const char* text, DDS_DurabilityQosPolicyKind* kind)
{
    return enumParse(text, kind, kDurability, "error in DurabilityQosPolicyKind (%s).");
}

QN_INT32 HistoryQosPolicyKindFromString(const char* text, DDS_HistoryQosPolicyKind* kind)
{
    return enumParse(text, kind, kHistory, "error in HistoryQosPolicyKind (%s).");
}

QN_INT32 ReliabilityQosPolicyKindFromString(const char* text, DDS_ReliabilityQosPolicyKind* kind)
{
    return enumParse(text, kind, kReliability, "error in ReliabilityQosPolicyKind (%s).");
}

QN_INT32 DestinationOrderQosPolicyKindFromString(const char* text, DDS_DestinationOrderQosPolicyKind* kind)
{
    return enumParse(text, kind, kDestinationOrder, "error in DestinationOrderQosPolicyKind (%s).");
}

QN_INT32 LivelinessQosPolicyKindFromString(const char* text, DDS_LivelinessQosPolicyKind* kind)
{
    return enumParse(text, kind, kLiveliness, "error in LivelinessQosPolicyKind (%s).");
}

QN_INT32 OwnershipQosPolicyKindFromString(const char* text, DDS_OwnershipQosPolicyKind* kind)
{
    return enumParse(text, kind, kOwnership, "error in OwnershipQosPolicyKind (%s).");
}

QN_INT32 PresentationQosPolicyAccessScopeKindFromString(const char* text, DDS_PresentationQosPolicyAccessScopeKind* kind)
{
    return enumParse(text, kind, kAccessScope, "error in PresentationQosPolicyAccessScopeKind (%s).");
}

QN_INT32 PublishModeQosPolicyKindFromString(const char* text, DDS_PublishModeQosPolicyKind* kind)
{
    return enumParse(text, kind, kPublishMode, "error in PublishModeQosPolicyKind (%s).");
}

QN_INT32 TypeConsistencyKindFromString(const char* text, DDS_TypeConsistencyKind* kind)
{
    return enumParse(text, kind, kTypeConsistency, "error in TypeConsistencyKind (%s).");
}

QN_INT32 ReceiverThreadKindFromString(const char* text, DDS_ReceiverThreadKind* kind)
{
    return enumParse(text, kind, kReceiverThread, "error in DDS_ReceiverThreadConfigQosPolicy (%s).");
}

QN_INT32 DataWriterResourceLimitsInstanceReplacementKindFromString(
    const char* text, DDS_DataWriterResourceLimitsInstanceReplacementKind* kind)
{
    return enumParse(text, kind, kReplacement, "error in DataWriterResourceLimitsInstanceReplacementKind (%s).");
}

/* ---------------------------------------------------- compound values */

QN_INT32 DurationFromXMLElement(DDS_Duration_t* duration, QNXMLElement* element)
{
    if (QNXMLIsSingleElement(element) != 0) {
        logErrorIn(element);
        return -1;
    }
    for (QNXMLElement* child = element->child; child != NULL; child = child->sibling) {
        QN_INT32 rc = 0;
        if (named(child, "sec")) {
            rc = QNXMLIsSingleLeafElement(child) != 0 ? -1 : QNStringToDurationSec(QNXMLText(child), &duration->sec);
        } else if (named(child, "nanosec")) {
            rc = QNXMLIsSingleLeafElement(child) != 0 ? -1
                                                      : QNStringToDurationNanoSec(QNXMLText(child), &duration->nanosec);
        } else {
            // Refused, although the message says "ignore".
            QOS_LOG(kUnit, QNLOG_ERROR, "ignore [%u]ignore ignore unknown tag <%s> in <%s>", lineOf(child),
                    child->name, element->name);
            return -1;
        }
        if (rc != 0) {
            logErrorIn(child);
            return -1;
        }
    }
    return 0;
}

QN_INT32 QNStringSeqFromXMLElement(DDS_StringSeq* seq, QNXMLElement* element)
{
    DDS_StringSeq_clear(seq);
    return itemSeqFromXMLElement<DDS_StringSeq>(seq, element, [](DDS_StringSeq* s, QNXMLElement* item) {
        if (!growIfFull(s, [](DDS_StringSeq* x, DDS_ULong m) { return DDS_StringSeq_set_maximum(x, m) != 0; },
                        "QNStringSetMaximum(%d %d) failed.")) {
            return false;
        }
        DDS_String text = const_cast<DDS_String>(QNXMLText(item));
        if (!DDS_StringSeq_append(s, &text)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DDS_StringSeq_append(%d %d) failed.", (int)s->_length, (int)s->_maximum);
            return false;
        }
        return true;
    });
}

QN_INT32 QNUInt32SeqFromXMLElement(DDS_ULongSeq* seq, QNXMLElement* element)
{
    DDS_ULongSeq_clear(seq);
    return itemSeqFromXMLElement<DDS_ULongSeq>(seq, element, [](DDS_ULongSeq* s, QNXMLElement* item) {
        DDS_ULong v = 0;
        if (intFieldU(&v)(item) != 0) {
            logErrorIn(item);
            return false;
        }
        if (!growIfFull(s, [](DDS_ULongSeq* x, DDS_ULong m) { return DDS_ULongSeq_set_maximum(x, m) != 0; },
                        "QNLongSetMaximum(%d %d) failed.")) {
            return false;
        }
        if (!DDS_ULongSeq_append(s, &v)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DDS_LongSeq_append(%d %d) failed.", (int)s->_length, (int)s->_maximum);
            return false;
        }
        return true;
    });
}

QN_INT32 PropertyFromXMlElement(DDS_Property_t* property, QNXMLElement* element)
{
    return propertyItemFromXMLElement<DDS_Property_t>(
        property, element,
        [](DDS_Property_t* p, const char* text) {
            const size_t n = strlen(text) + 1;
            char* copy = n <= 0xffffffffu ? static_cast<char*>(QNMalloc(NULL, (unsigned)n)) : NULL;
            if (copy == NULL) {
                return false;
            }
            memcpy(copy, text, n);
            QNDealloc(NULL, p->value);
            p->value = copy;
            return true;
        },
        [](DDS_Property_t* p) { propertyItemFinalize(p, NULL, DDS_BOOLEAN_FALSE); });
}

QN_INT32 BinaryPropertyFromXMlElement(DDS_BinaryProperty_t* property, QNXMLElement* element)
{
    return propertyItemFromXMLElement<DDS_BinaryProperty_t>(
        property, element,
        [](DDS_BinaryProperty_t* p, const char* text) {
            const size_t n = strlen(text);
            return n <= 0xffffffffu &&
                   DDS_OctetSeq_from_array(&p->value, reinterpret_cast<const DDS_Octet*>(text), (DDS_ULong)n) != 0;
        },
        [](DDS_BinaryProperty_t* p) {
            QNDealloc(NULL, p->name);
            p->name = NULL;
            DDS_OctetSeq_set_length(&p->value, 0);
        });
}

QN_INT32 PropertySeqFromXMLElement(DDS_PropertySeq* seq, QNXMLElement* element)
{
    return propertySeqFromXMLElement<DDS_PropertySeq, DDS_Property_t>(
        seq, element, propertySetMaximum, DDS_PropertySeq_clear, DDS_PropertySeq_append, PropertyInitialize,
        propertyItemFinalize, PropertyFromXMlElement);
}

QN_INT32 BinaryPropertySeqFromXMLElement(DDS_BinaryPropertySeq* seq, QNXMLElement* element)
{
    return propertySeqFromXMLElement<DDS_BinaryPropertySeq, DDS_BinaryProperty_t>(
        seq, element, binaryPropertySetMaximum, DDS_BinaryPropertySeq_clear, DDS_BinaryPropertySeq_append,
        BinaryPropertyInitialize, binaryPropertyItemFinalize, BinaryPropertyFromXMlElement);
}

QN_INT32 ParseHexQosDataXMLElement(QNXMLElement* value, DDS_CharSeq* data)
{
    const char* countText = QNXMLAttr(value, "sequenceMaxLength");
    if (countText == NULL || countText[0] < '0' || countText[0] > '9') {
        return -1;
    }
    char* end = NULL;
    const unsigned long long count = strtoull(countText, &end, 10);
    if (*end != '\0' || count > 0xffffffffull) {
        return -1;
    }
    // The items must be there before the data is sized for them.
    QNXMLElement* item = value->child;
    for (unsigned long long i = 0; i < count; ++i, item = item->ordered) {
        if (!named(item, "element")) {
            return -1;
        }
    }
    if (!DDS_CharSeq_ensure_length(data, (DDS_ULong)count, (DDS_ULong)count)) {
        return -1;
    }
    item = value->child;
    for (DDS_ULong i = 0; i < (DDS_ULong)count; ++i, item = item->ordered) {
        if (!byteFromText(QNXMLText(item), &data->_contiguousBuffer[i])) {
            return -1;
        }
    }
    return 0;
}

/* --------------------------------------------------------- policy readers */

QN_INT32 DurabilityQosPolicyFromXMLElement(DDS_DurabilityQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("kind", CHECK_SINGLE, enumField(&p->kind, DurabilityQosPolicyKindFromString))});
}

QN_INT32 DurabilityServiceQosPolicyFromXMLElement(DDS_DurabilityServiceQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("service_cleanup_delay", CHECK_NONE, durationField(&p->service_cleanup_delay)),
                               rule("history_kind", CHECK_SINGLE, enumField(&p->history_kind, HistoryQosPolicyKindFromString)),
                               rule("history_depth", CHECK_SINGLE_LEAF, countField(&p->history_depth)),
                               rule("max_samples", CHECK_SINGLE_LEAF, countField(&p->max_samples)),
                               rule("max_instances", CHECK_SINGLE_LEAF, countField(&p->max_instances)),
                               rule("max_samples_per_instance", CHECK_SINGLE_LEAF, countField(&p->max_samples_per_instance)),
                           });
}

QN_INT32 DeadlineQosPolicyFromXMLElement(DDS_DeadlineQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("period", CHECK_NONE, durationField(&p->period))});
}

QN_INT32 LatencyBudgetQosPolicyFromXMLElement(DDS_LatencyBudgetQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("duration", CHECK_NONE, durationField(&p->duration))});
}

QN_INT32 LivelinessQosPolicyFromXMLElement(DDS_LivelinessQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("kind", CHECK_SINGLE_LEAF, enumField(&p->kind, LivelinessQosPolicyKindFromString)),
                               rule("lease_duration", CHECK_NONE, durationField(&p->lease_duration)),
                           });
}

QN_INT32 ReliabilityQosPolicyFromXMLElement(DDS_ReliabilityQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("kind", CHECK_SINGLE_LEAF, enumField(&p->kind, ReliabilityQosPolicyKindFromString)),
                               rule("max_blocking_time", CHECK_NONE, durationField(&p->max_blocking_time)),
                           });
}

QN_INT32 DestinationOrderQosPolicyFromXMLElement(DDS_DestinationOrderQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("kind", CHECK_SINGLE, enumField(&p->kind, DestinationOrderQosPolicyKindFromString))});
}

QN_INT32 HistoryQosPolicyFromXMLElement(DDS_HistoryQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("kind", CHECK_SINGLE_LEAF, enumField(&p->kind, HistoryQosPolicyKindFromString)),
                               rule("depth", CHECK_SINGLE_LEAF, countField(&p->depth)),
                           });
}

QN_INT32 ResourceLimitsQosPolicyFromXMLElement(DDS_ResourceLimitsQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("max_samples", CHECK_SINGLE_LEAF, countField(&p->max_samples)),
                               rule("max_instances", CHECK_SINGLE_LEAF, countField(&p->max_instances)),
                               rule("max_samples_per_instance", CHECK_SINGLE_LEAF, countField(&p->max_samples_per_instance)),
                               rule("initial_samples", CHECK_SINGLE_LEAF, countField(&p->initial_samples)),
                               rule("max_prealloc_sample_size", CHECK_SINGLE_LEAF, countField(&p->max_prealloc_sample_size)),
                           });
}

QN_INT32 TransportPriorityQosPolicyFromXMLElement(DDS_TransportPriorityQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("value", CHECK_SINGLE_LEAF, countField(&p->value))});
}

QN_INT32 LifespanQosPolicyFromXMLElement(DDS_LifespanQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("duration", CHECK_NONE, durationField(&p->duration))});
}

QN_INT32 UserDataQosPolicyFromXMLElement(DDS_UserDataQosPolicy* p, QNXMLElement* e)
{
    return octetDataFromXMLElement(&p->value, e);
}

QN_INT32 TopicDataQosPolicyFromXMLElement(DDS_TopicDataQosPolicy* p, QNXMLElement* e)
{
    return octetDataFromXMLElement(&p->value, e);
}

QN_INT32 GroupDataQosPolicyFromXMLElement(DDS_GroupDataQosPolicy* p, QNXMLElement* e)
{
    return octetDataFromXMLElement(&p->value, e);
}

QN_INT32 OwnershipQosPolicyFromXMLElement(DDS_OwnershipQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("kind", CHECK_SINGLE_LEAF, enumField(&p->kind, OwnershipQosPolicyKindFromString))});
}

QN_INT32 OwnershipStrengthQosPolicyFromXMLElement(DDS_OwnershipStrengthQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("value", CHECK_SINGLE_LEAF, countField(&p->value))});
}

QN_INT32 WriterDataLifecycleQosPolicyFromXMLElement(DDS_WriterDataLifecycleQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("autodispose_unregistered_instances", CHECK_SINGLE_LEAF,
                                 boolField(&p->autodispose_unregistered_instances))});
}

QN_INT32 TimeBasedFilterQosPolicyFromXMLElement(DDS_TimeBasedFilterQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("minimum_separation", CHECK_NONE, durationField(&p->minimum_separation))});
}

QN_INT32 ReaderDataLifecycleQosPolicyFromXMLElement(DDS_ReaderDataLifecycleQosPolicy* p, QNXMLElement* e)
{
    return readChildren(
        e, {
               rule("autopurge_nowriter_samples_delay", CHECK_NONE, durationField(&p->autopurge_nowriter_samples_delay)),
               rule("autopurge_disposed_samples_delay", CHECK_NONE, durationField(&p->autopurge_disposed_samples_delay)),
               rule("purge_instance_with_not_read_samples", CHECK_NONE, boolField(&p->purge_instance_with_not_read_samples)),
           });
}

QN_INT32 TypeConsistencyEnforcementQosPolicyFromXMLElement(DDS_TypeConsistencyEnforcementQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("kind", CHECK_SINGLE_LEAF, enumField(&p->kind, TypeConsistencyKindFromString))});
}

QN_INT32 TransportConfigQosPolicyFromXMLElement(DDS_TransportConfigQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("addresses", CHECK_SINGLE, stringSeqField(&p->addresses))});
}

QN_INT32 PartitionQosPolicyFromXMLElement(DDS_PartitionQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("name", CHECK_SINGLE, stringSeqField(&p->name))});
}

QN_INT32 PropertyQosPolicyFromXMLElement(DDS_PropertyQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("value", CHECK_SINGLE, policy(&p->value, PropertySeqFromXMLElement)),
                               rule("binary_value", CHECK_SINGLE, policy(&p->binary_value, BinaryPropertySeqFromXMLElement)),
                           });
}

QN_INT32 QualityEvaluationQosPolicyFromXMLElement(DDS_QualityEvaluationQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("period", CHECK_NONE, durationField(&p->period)),
                               rule("batch", CHECK_NONE, intField(&p->batch)),
                               rule("initial_samples", CHECK_NONE, intFieldU(&p->initial_samples)),
                               rule("max_samples", CHECK_NONE, intFieldU(&p->max_samples)),
                               rule("adjust_time", CHECK_NONE, boolField(&p->adjust_time)),
                           });
}

QN_INT32 BatchQosPolicyFromXMLElement(DDS_BatchQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("enable", CHECK_SINGLE_LEAF, boolField(&p->enable)),
                               rule("max_data_bytes", CHECK_SINGLE_LEAF, countField(&p->max_data_bytes)),
                               rule("max_meta_data_bytes", CHECK_SINGLE_LEAF, countField(&p->max_meta_data_bytes)),
                               rule("max_samples", CHECK_SINGLE_LEAF, countField(&p->max_samples)),
                               rule("max_flush_delay", CHECK_NONE, durationField(&p->max_flush_delay)),
                               rule("source_timestamp_resolution", CHECK_NONE, durationField(&p->source_timestamp_resolution)),
                               rule("thread_safe_write", CHECK_SINGLE_LEAF, boolField(&p->thread_safe_write)),
                           });
}

QN_INT32 PublishModeQosPolicyFromXMLElement(DDS_PublishModeQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("kind", CHECK_SINGLE_LEAF, enumField(&p->kind, PublishModeQosPolicyKindFromString))});
}

QN_INT32 DataWriterProtocolQosPolicyFromXMLElement(DDS_DataWriterProtocolQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("push_on_write", CHECK_SINGLE_LEAF, boolField(&p->push_on_write)),
                               rule("rtps_reliable_writer", CHECK_SINGLE,
                                    policy(&p->rtps_reliable_writer, RtpsReliableWriterProtocolFromXMLElement)),
                           });
}

QN_INT32 RtpsReliableWriterProtocolFromXMLElement(DDS_RtpsReliableWriterProtocol* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("heartbeat_period", CHECK_SINGLE, durationField(&p->heartbeat_period)),
                               rule("fastheartbeat_period", CHECK_SINGLE, durationField(&p->fastheartbeat_period)),
                               rule("max_heartbeat_retries", CHECK_SINGLE_LEAF, countField(&p->max_heartbeat_retries)),
                               rule("heartbeats_per_max_samples", CHECK_SINGLE_LEAF,
                                    countField(&p->heartbeats_per_max_samples)),
                           });
}

QN_INT32 DataWriterResourceLimitsQosPolicyFromXMLElement(DDS_DataWriterResourceLimitsQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("initial_concurrent_blocking_threads", CHECK_SINGLE_LEAF,
                                    countField(&p->initial_concurrent_blocking_threads)),
                               rule("max_concurrent_blocking_threads", CHECK_SINGLE_LEAF,
                                    countField(&p->max_concurrent_blocking_threads)),
                               rule("instance_replacement", CHECK_SINGLE_LEAF,
                                    enumField(&p->instance_replacement,
                                              DataWriterResourceLimitsInstanceReplacementKindFromString)),
                               rule("replace_empty_instances", CHECK_SINGLE_LEAF, boolField(&p->replace_empty_instances)),
                               rule("autoregister_instances", CHECK_SINGLE_LEAF, boolField(&p->autoregister_instances)),
                               rule("max_batches", CHECK_SINGLE_LEAF, countField(&p->max_batches)),
                           });
}

QN_INT32 DataWriterMessageModeQosPolicyFromXMLElement(DDS_DataWriterMessageModeQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("without_timestamp", CHECK_SINGLE_LEAF, boolField(&p->without_timestamp)),
                               rule("without_inlineQos", CHECK_SINGLE_LEAF, boolField(&p->without_inlineQos)),
                               rule("disallow_message_coalesce", CHECK_SINGLE_LEAF, boolField(&p->disallow_message_coalesce)),
                               rule("message_header_coalesce", CHECK_SINGLE_LEAF, boolField(&p->message_header_coalesce)),
                               // Accepted and checked; nothing stores it.
                               rule("enable_raw_transfer", CHECK_SINGLE_LEAF, [](QNXMLElement*) { return 0; }),
                           });
}

QN_INT32 EntityFactoryQosPolicyFromXMLElement(DDS_EntityFactoryQosPolicy* p, QNXMLElement* e)
{
    return readChildren(
        e, {rule("autoenable_created_entities", CHECK_SINGLE_LEAF, boolField(&p->autoenable_created_entities))});
}

QN_INT32 PresentationQosPolicyFromXMLElement(DDS_PresentationQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("access_scope", CHECK_SINGLE_LEAF,
                                    enumField(&p->access_scope, PresentationQosPolicyAccessScopeKindFromString)),
                               rule("coherent_access", CHECK_SINGLE_LEAF, boolField(&p->coherent_access)),
                               rule("ordered_access", CHECK_SINGLE_LEAF, boolField(&p->ordered_access)),
                           });
}

QN_INT32 AsynchronousPublisherQosFromXMLElement(DDS_AsynchronousPublisherQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("disable_asynchronous_write", CHECK_SINGLE_LEAF, boolField(&p->disable_asynchronous_write)),
                               rule("disable_asynchronous_batch", CHECK_SINGLE_LEAF, boolField(&p->disable_asynchronous_batch)),
                           });
}

QN_INT32 DDSLogQosPolicyFromXMLElement(DDS_LogQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("console_mask", CHECK_SINGLE_LEAF, countFieldU(&p->console_mask)),
                               rule("file_mask", CHECK_SINGLE_LEAF, countFieldU(&p->file_mask)),
                               rule("local_level_mask", CHECK_SINGLE_LEAF, countFieldU(&p->local_level_mask)),
                               rule("enable_distributed_log", CHECK_SINGLE_LEAF, boolField(&p->enable_distributed_log)),
                               rule("distributed_log_writer_domain_id", CHECK_SINGLE_LEAF,
                                    countField(&p->distributed_log_writer_domain_id)),
                               rule("distributed_log_level_mask", CHECK_SINGLE_LEAF, countField(&p->distributed_log_level_mask)),
                               rule("file_dir", CHECK_SINGLE_LEAF, textField(&p->file_dir)),
                               rule("file_name", CHECK_SINGLE_LEAF, textField(&p->file_name)),
                               rule("file_backup_kind", CHECK_SINGLE_LEAF,
                                    enumField(&p->file_backup_kind, logBackupKindFromString), true),
                               rule("file_backup_param", CHECK_SINGLE_LEAF, countField(&p->file_backup_param)),
                           });
}

QN_INT32 QosProfileQosPolicyFromXMLElement(DDS_QosProfileQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("profile_paths", CHECK_NONE, stringSeqField(&p->profile_paths))});
}

QN_INT32 ReceiverThreadConfigQosPolicyFromXMLElement(DDS_ReceiverThreadConfigQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("kind", CHECK_SINGLE_LEAF, enumField(&p->kind, ReceiverThreadKindFromString)),
                               rule("receive_buffer_length", CHECK_SINGLE_LEAF,
                                    [p](QNXMLElement* c) {
                                        QN_INT32 v = p->receive_buffer_length;
                                        const QN_INT32 rc = QNStringToInt32(QNXMLText(c), &v);
                                        p->receive_buffer_length = v;
                                        return rc != 0 || v < 0 ? -1 : 0;
                                    }),
                               rule("use_select", CHECK_SINGLE_LEAF, boolField(&p->use_select)),
                           });
}

QN_INT32 ThreadCoreAffinityQosPolicyFromXMLElement(DDS_ThreadCoreAffinityQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("receive_thread_default_affinity_mask", CHECK_SINGLE_LEAF,
                                    countFieldU(&p->receive_thread_default_affinity_mask)),
                               rule("user_data_receive_thread_affinity_mask", CHECK_SINGLE_LEAF,
                                    countFieldU(&p->user_data_receive_thread_affinity_mask)),
                               rule("builtin_data_receive_thread_affinity_mask", CHECK_SINGLE_LEAF,
                                    countFieldU(&p->builtin_data_receive_thread_affinity_mask)),
                               rule("timer_thread_affinity_mask", CHECK_SINGLE_LEAF,
                                    countFieldU(&p->timer_thread_affinity_mask)),
                               rule("async_send_thread_affinity_mask", CHECK_SINGLE_LEAF,
                                    countFieldU(&p->async_send_thread_affinity_mask)),
                               rule("tcp_receive_thread_affinity_masks", CHECK_NONE,
                                    policy(&p->tcp_receive_thread_affinity_masks, QNUInt32SeqFromXMLElement)),
                               rule("tcp_receive_thread_repeat_use_affinity_masks", CHECK_NONE,
                                    boolField(&p->tcp_receive_thread_repeat_use_affinity_masks)),
                           });
}

QN_INT32 DiscoveryConfigQosPolicyFromXMLElement(DDS_DiscoveryConfigQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("participant_liveliness_assert_period", CHECK_NONE,
                                    durationField(&p->participant_liveliness_assert_period)),
                               rule("participant_liveliness_lease_duration", CHECK_NONE,
                                    durationField(&p->participant_liveliness_lease_duration)),
                           });
}

QN_INT32 DDSMsgStatisticsInfoQosPolicyFromXMLElement(DDS_MsgStatisticsInfoQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("enable", CHECK_SINGLE_LEAF, boolField(&p->enable)),
                               // The element is spelled so in profile files.
                               rule("send_peroid", CHECK_SINGLE, durationField(&p->send_period)),
                           });
}

QN_INT32 GatewayQosPolicyFromXMLElement(DDS_GatewayQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("kind", CHECK_SINGLE, enumField(&p->kind, gatewayKindFromString), true),
                               rule("relay_addresses", CHECK_SINGLE,
                                    policy(&p->relay_addresses, TransportConfigQosPolicyFromXMLElement)),
                           });
}

/* ------------------------------------------------- entity QoS elements */

namespace {

// The policy elements that topic, writer and reader records all carry.
template <class T>
std::vector<Rule> dataPolicyRules(T* q)
{
    return {
        rule("durability", CHECK_NONE, policy(&q->durability, DurabilityQosPolicyFromXMLElement)),
        rule("deadline", CHECK_NONE, policy(&q->deadline, DeadlineQosPolicyFromXMLElement)),
        rule("latency_budget", CHECK_NONE, policy(&q->latency_budget, LatencyBudgetQosPolicyFromXMLElement)),
        rule("liveliness", CHECK_NONE, policy(&q->liveliness, LivelinessQosPolicyFromXMLElement)),
        rule("reliability", CHECK_NONE, policy(&q->reliability, ReliabilityQosPolicyFromXMLElement)),
        rule("destination_order", CHECK_NONE, policy(&q->destination_order, DestinationOrderQosPolicyFromXMLElement)),
        rule("history", CHECK_NONE, policy(&q->history, HistoryQosPolicyFromXMLElement)),
        rule("resource_limits", CHECK_NONE, policy(&q->resource_limits, ResourceLimitsQosPolicyFromXMLElement)),
        rule("ownership", CHECK_NONE, policy(&q->ownership, OwnershipQosPolicyFromXMLElement)),
    };
}

// Those and the three more that topic and writer records carry.
template <class T>
std::vector<Rule> topicPolicyRules(T* q)
{
    std::vector<Rule> rules = dataPolicyRules(q);
    rules.insert(rules.end(), {
                                  rule("durability_service", CHECK_NONE,
                                       policy(&q->durability_service, DurabilityServiceQosPolicyFromXMLElement)),
                                  rule("transport_priority", CHECK_NONE,
                                       policy(&q->transport_priority, TransportPriorityQosPolicyFromXMLElement)),
                                  rule("lifespan", CHECK_NONE, policy(&q->lifespan, LifespanQosPolicyFromXMLElement)),
                              });
    return rules;
}

}  // namespace

QN_INT32 DataReaderQosFromXMLElement(DDS_DataReaderQos* q, QNXMLElement* e)
{
    std::vector<Rule> rules = dataPolicyRules(q);
    rules.insert(rules.end(),
                 {
                         rule("user_data", CHECK_NONE, policy(&q->user_data, UserDataQosPolicyFromXMLElement)),
                         rule("time_based_filter", CHECK_NONE,
                              policy(&q->time_based_filter, TimeBasedFilterQosPolicyFromXMLElement)),
                         rule("reader_data_lifecycle", CHECK_NONE,
                              policy(&q->reader_data_lifecycle, ReaderDataLifecycleQosPolicyFromXMLElement)),
                         rule("type_compatibility", CHECK_NONE,
                              policy(&q->type_compatibility, TypeConsistencyEnforcementQosPolicyFromXMLElement)),
                         rule("receive_addresses", CHECK_NONE,
                              policy(&q->receive_addresses, TransportConfigQosPolicyFromXMLElement)),
                         rule("property", CHECK_NONE, policy(&q->property, PropertyQosPolicyFromXMLElement)),
                         rule("quality_evaluation", CHECK_NONE,
                              policy(&q->quality_evaluation, QualityEvaluationQosPolicyFromXMLElement)),
                 });
    if (readChildren(e, rules, true) != 0) {
        return -1;
    }
    return logicCheck(e, DataReaderQosConsistent(q) != 0, "line[%u] logic error in <datareader_qos> (%s).");
}

QN_INT32 DataWriterQosFromXMLElement(DDS_DataWriterQos* q, QNXMLElement* e)
{
    std::vector<Rule> rules = topicPolicyRules(q);
    rules.insert(rules.end(),
                 {
                         rule("user_data", CHECK_NONE, policy(&q->user_data, UserDataQosPolicyFromXMLElement)),
                         rule("ownership_strength", CHECK_NONE,
                              policy(&q->ownership_strength, OwnershipStrengthQosPolicyFromXMLElement)),
                         rule("writer_data_lifecycle", CHECK_NONE,
                              policy(&q->writer_data_lifecycle, WriterDataLifecycleQosPolicyFromXMLElement)),
                         rule("batch", CHECK_NONE, policy(&q->batch, BatchQosPolicyFromXMLElement)),
                         rule("publish_mode", CHECK_NONE, policy(&q->publish_mode, PublishModeQosPolicyFromXMLElement)),
                         rule("protocol", CHECK_NONE, policy(&q->protocol, DataWriterProtocolQosPolicyFromXMLElement)),
                         rule("writer_resource_limits", CHECK_NONE,
                              policy(&q->writer_resource_limits, DataWriterResourceLimitsQosPolicyFromXMLElement)),
                         rule("message_mode", CHECK_NONE,
                              policy(&q->message_mode, DataWriterMessageModeQosPolicyFromXMLElement)),
                         rule("receive_addresses", CHECK_NONE,
                              policy(&q->receive_addresses, TransportConfigQosPolicyFromXMLElement)),
                         rule("property", CHECK_NONE, policy(&q->property, PropertyQosPolicyFromXMLElement)),
                 });
    if (readChildren(e, rules, true) != 0) {
        return -1;
    }
    return logicCheck(e, DataWriterQosConsistent(q, NULL) != 0, "line[%u] logic error in <datawriter_qos> (%s).");
}

QN_INT32 TopicQosFromXMLElement(DDS_TopicQos* q, QNXMLElement* e)
{
    std::vector<Rule> rules = topicPolicyRules(q);
    rules.insert(rules.end(),
                 {
                         rule("topic_data", CHECK_NONE, policy(&q->topic_data, TopicDataQosPolicyFromXMLElement)),
                 });
    if (readChildren(e, rules, true) != 0) {
        return -1;
    }
    return logicCheck(e, TopicQosConsistent(q) != 0, kLogicError);
}

QN_INT32 PublisherQosFromXMLElement(DDS_PublisherQos* q, QNXMLElement* e)
{
    if (readChildren(e,
                     {
                         rule("presentation", CHECK_NONE, policy(&q->presentation, PresentationQosPolicyFromXMLElement)),
                         rule("partition", CHECK_NONE, policy(&q->partition, PartitionQosPolicyFromXMLElement)),
                         rule("group_data", CHECK_NONE, policy(&q->group_data, GroupDataQosPolicyFromXMLElement)),
                         rule("entity_factory", CHECK_NONE, policy(&q->entity_factory, EntityFactoryQosPolicyFromXMLElement)),
                         rule("asynchronous_publisher", CHECK_NONE,
                              policy(&q->asynchronous_publisher, AsynchronousPublisherQosFromXMLElement)),
                     },
                     true) != 0) {
        return -1;
    }
    return logicCheck(e, PublisherQosConsistent(q) != 0, kLogicError);
}

QN_INT32 SubscriberQosFromXMLElement(DDS_SubscriberQos* q, QNXMLElement* e)
{
    if (readChildren(e,
                     {
                         rule("presentation", CHECK_NONE, policy(&q->presentation, PresentationQosPolicyFromXMLElement)),
                         rule("partition", CHECK_NONE, policy(&q->partition, PartitionQosPolicyFromXMLElement)),
                         rule("group_data", CHECK_NONE, policy(&q->group_data, GroupDataQosPolicyFromXMLElement)),
                         rule("entity_factory", CHECK_NONE, policy(&q->entity_factory, EntityFactoryQosPolicyFromXMLElement)),
                     },
                     true) != 0) {
        return -1;
    }
    return logicCheck(e, SubscriberQosConsistent(q) != 0, kLogicError);
}

QN_INT32 DomainParticipantQosFromXMLElement(DDS_DomainParticipantQos* q, QNXMLElement* e)
{
    if (readChildren(
            e,
            {
                rule("user_data", CHECK_NONE, policy(&q->user_data, UserDataQosPolicyFromXMLElement)),
                rule("entity_factory", CHECK_NONE, policy(&q->entity_factory, EntityFactoryQosPolicyFromXMLElement)),
                rule("receiver_thread_config", CHECK_NONE,
                     policy(&q->receiver_thread_config, ReceiverThreadConfigQosPolicyFromXMLElement)),
                rule("domain_destination_addresses", CHECK_NONE,
                     policy(&q->domain_destination_addresses, TransportConfigQosPolicyFromXMLElement)),
                rule("domain_receive_addresses", CHECK_NONE,
                     policy(&q->domain_receive_addresses, TransportConfigQosPolicyFromXMLElement)),
                rule("pdp_send_addresses", CHECK_NONE,
                     policy(&q->pdp_send_addresses, TransportConfigQosPolicyFromXMLElement)),
                rule("pdp_destination_addresses", CHECK_NONE,
                     policy(&q->pdp_destination_addresses, TransportConfigQosPolicyFromXMLElement)),
                rule("pdp_receive_addresses", CHECK_NONE,
                     policy(&q->pdp_receive_addresses, TransportConfigQosPolicyFromXMLElement)),
                rule("metatraffic_receive_addresses", CHECK_NONE,
                     policy(&q->metatraffic_receive_addresses, TransportConfigQosPolicyFromXMLElement)),
                rule("usertraffic_receive_addresses", CHECK_NONE,
                     policy(&q->usertraffic_receive_addresses, TransportConfigQosPolicyFromXMLElement)),
                rule("thread_core_affinity", CHECK_NONE,
                     policy(&q->thread_core_affinity, ThreadCoreAffinityQosPolicyFromXMLElement)),
                rule("discovery_config", CHECK_NONE,
                     policy(&q->discovery_config, DiscoveryConfigQosPolicyFromXMLElement)),
                rule("message_staticstics_info_config", CHECK_SINGLE,
                     policy(&q->message_staticstics_info_config, DDSMsgStatisticsInfoQosPolicyFromXMLElement)),
                rule("rtps_message_little_endian", CHECK_SINGLE_LEAF, boolField(&q->rtps_message_little_endian)),
                rule("property", CHECK_SINGLE, policy(&q->property, PropertyQosPolicyFromXMLElement)),
                rule("gateway", CHECK_SINGLE, policy(&q->gateway, GatewayQosPolicyFromXMLElement)),
            },
            true) != 0) {
        return -1;
    }
    return logicCheck(e, DomainParticipantQosConsistent(q) != 0, kLogicError);
}

QN_INT32 DomainParticipantFactoryQosFromXMLElement(DDS_DomainParticipantFactoryQos* q, QNXMLElement* e)
{
    if (readChildren(e,
                     {
                         rule("entity_factory", CHECK_NONE, policy(&q->entity_factory, EntityFactoryQosPolicyFromXMLElement)),
                         rule("dds_log", CHECK_NONE, policy(&q->dds_log, DDSLogQosPolicyFromXMLElement)),
                         rule("min_dma_copy_size", CHECK_SINGLE_LEAF, countFieldU(&q->min_dma_copy_size)),
                         rule("qos_profile", CHECK_NONE, policy(&q->qos_profile, QosProfileQosPolicyFromXMLElement)),
                         rule("property", CHECK_SINGLE, policy(&q->property, PropertyQosPolicyFromXMLElement)),
                     },
                     true) != 0) {
        return -1;
    }
    return logicCheck(e, DomainParticipantFactoryQosConsistent(q) != 0, kLogicError);
}

/* ==================================================== profile documents */

namespace {

// A private copy of a name for a map key; null when memory runs out.
char* copyName(const char* name)
{
    const size_t n = strlen(name) + 1;
    if (n > 0xffffffffu) {
        return NULL;
    }
    char* copy = static_cast<char*>(QNMalloc(NULL, (unsigned)n));
    if (copy != NULL) {
        memcpy(copy, name, n);
    }
    return copy;
}

template <class Map>
Map* newMap()
{
    Map* map = new (std::nothrow) Map();
    return map;
}

template <class Map>
void deleteMap(Map* map)
{
    delete map;
}

// What the repository does the same way for each of the seven kinds.
template <class R>
struct Kind;

#define QOS_KIND(R, MapT, member, tag, Base, allocMsg)                                                                    \
    template <>                                                                                                             \
    struct Kind<R> {                                                                                                        \
        typedef MapT Map;                                                                                                   \
        static Map*& map(QosProfile* p) { return p->member; }                                                              \
        static Map* map(const QosProfile* p) { return p->member; }                                                         \
        static const char* tagName() { return tag; }                                                                        \
        static const char* base() { return Base; }                                                                          \
        static const char* allocMessage() { return allocMsg; }                                                              \
    };

QOS_KIND(DDS_DomainParticipantFactoryQos, FactoryQosProfileMap, m_factoryQosProfiles, "participantfactory_qos",
         "DomainParticipantFactoryQos", "malloc for DomainParticipantFactoryQos(%08x) failed.")
QOS_KIND(DDS_DomainParticipantQos, ParticipantQosProfileMap, m_participantQosProfiles, "participant_qos",
         "DomainParticipantQos", "malloc for DomainParticipantQos(%08x)")
QOS_KIND(DDS_TopicQos, TopicQosProfileMap, m_topicQosProfiles, "topic_qos", "TopicQos", "malloc for TopicQos(%08x)")
QOS_KIND(DDS_PublisherQos, PublisherQosProfileMap, m_publisherQosProfiles, "publisher_qos", "PublisherQos",
         "malloc for PublisherQos(%08x)")
QOS_KIND(DDS_SubscriberQos, SubscriberQosProfileMap, m_subscriberQosProfiles, "subscriber_qos", "SubscriberQos",
         "malloc for SubscriberQos(%08x)")
QOS_KIND(DDS_DataWriterQos, DataWriterQosProfileMap, m_datawriterQosProfiles, "datawriter_qos", "DataWriterQos",
         "malloc for DataWriterQos(%08x)")
QOS_KIND(DDS_DataReaderQos, DataReaderQosProfileMap, m_datareaderQosProfiles, "datareader_qos", "DataReaderQos",
         "malloc for DataReaderQos(%08x)")
#undef QOS_KIND

void kindInit(DDS_DomainParticipantFactoryQos* q)
{
    DDS_DefaultDomainParticipantFactoryQosInitial(q);
}
// The participant default fails only for lack of memory.
bool kindInitChecked(DDS_DomainParticipantQos* q)
{
    return DDS_DefaultDomainParticipantQosInitial(q) == 0;
}
void kindInit(DDS_TopicQos* q)
{
    DDS_DefaultTopicQosInitial(q);
}
void kindInit(DDS_PublisherQos* q)
{
    DDS_DefaultPublisherQosInitial(q);
}
void kindInit(DDS_SubscriberQos* q)
{
    DDS_DefaultSubscriberQosInitial(q);
}
void kindInit(DDS_DataWriterQos* q)
{
    DDS_DefaultDataWriterQosInitial(q);
}
void kindInit(DDS_DataReaderQos* q)
{
    DDS_DefaultDataReaderQosInitial(q);
}
template <class R>
bool kindInitChecked(R* q)
{
    kindInit(q);
    return true;
}

QN_BOOLEAN kindAssign(DDS_DomainParticipantFactoryQos* t, const DDS_DomainParticipantFactoryQos* s)
{
    return DomainParticipantFactoryQosAssign(t, s);
}
QN_BOOLEAN kindAssign(DDS_DomainParticipantQos* t, const DDS_DomainParticipantQos* s)
{
    return DomainParticipantQosAssign(t, s);
}
QN_BOOLEAN kindAssign(DDS_TopicQos* t, const DDS_TopicQos* s)
{
    return TopicQosAssign(t, s);
}
QN_BOOLEAN kindAssign(DDS_PublisherQos* t, const DDS_PublisherQos* s)
{
    return PublisherQosAssign(t, s);
}
QN_BOOLEAN kindAssign(DDS_SubscriberQos* t, const DDS_SubscriberQos* s)
{
    return SubscriberQosAssign(t, s);
}
QN_BOOLEAN kindAssign(DDS_DataWriterQos* t, const DDS_DataWriterQos* s)
{
    return DataWriterQosAssign(t, s);
}
QN_BOOLEAN kindAssign(DDS_DataReaderQos* t, const DDS_DataReaderQos* s)
{
    return DataReaderQosAssign(t, s);
}

void kindDestroy(DDS_DomainParticipantFactoryQos* q)
{
    DDS_DomainParticipantFactoryQosDestroy(q);
}
void kindDestroy(DDS_DomainParticipantQos* q)
{
    DDS_DomainParticipantQosDestroy(q);
}
void kindDestroy(DDS_TopicQos* q)
{
    DDS_TopicQosDestroy(q);
}
void kindDestroy(DDS_PublisherQos* q)
{
    DDS_PublisherQosDestroy(q);
}
void kindDestroy(DDS_SubscriberQos* q)
{
    DDS_SubscriberQosDestroy(q);
}
void kindDestroy(DDS_DataWriterQos* q)
{
    DDS_DataWriterQosDestroy(q);
}
void kindDestroy(DDS_DataReaderQos* q)
{
    DDS_DataReaderQosDestroy(q);
}

QN_INT32 kindRead(DDS_DomainParticipantFactoryQos* q, QNXMLElement* e)
{
    return DomainParticipantFactoryQosFromXMLElement(q, e);
}
QN_INT32 kindRead(DDS_DomainParticipantQos* q, QNXMLElement* e)
{
    return DomainParticipantQosFromXMLElement(q, e);
}
QN_INT32 kindRead(DDS_TopicQos* q, QNXMLElement* e)
{
    return TopicQosFromXMLElement(q, e);
}
QN_INT32 kindRead(DDS_PublisherQos* q, QNXMLElement* e)
{
    return PublisherQosFromXMLElement(q, e);
}
QN_INT32 kindRead(DDS_SubscriberQos* q, QNXMLElement* e)
{
    return SubscriberQosFromXMLElement(q, e);
}
QN_INT32 kindRead(DDS_DataWriterQos* q, QNXMLElement* e)
{
    return DataWriterQosFromXMLElement(q, e);
}
QN_INT32 kindRead(DDS_DataReaderQos* q, QNXMLElement* e)
{
    return DataReaderQosFromXMLElement(q, e);
}

// A record of the kind from the pool, holding the kind's defaults; null
// when memory runs out.
template <class R>
R* newRecord()
{
    R* q = static_cast<R*>(QNMalloc(NULL, sizeof(R)));
    if (q != NULL && !kindInitChecked(q)) {
        QNDealloc(NULL, q);
        return NULL;
    }
    return q;
}

template <class R>
void deleteRecord(R* q)
{
    kindDestroy(q);
    QNDealloc(NULL, q);
}

// Releases every key and record of a map and empties it.
template <class R>
void releaseEntries(typename Kind<R>::Map* map)
{
    for (typename Kind<R>::Map::iterator it = map->begin(); it != map->end(); ++it) {
        QNDealloc(NULL, const_cast<char*>(it->first));
        deleteRecord(it->second);
    }
    map->clear();
}

template <class R>
void cleanKind(QosProfile* p)
{
    typename Kind<R>::Map*& map = Kind<R>::map(p);
    if (map != NULL) {
        releaseEntries<R>(map);
        deleteMap(map);
        map = NULL;
    }
}

// Applies f to the seven kinds in field order; stops at the first non-zero result.
template <class F>
QN_INT32 forEachKind(F f)
{
    QN_INT32 rc = 0;
    (rc = f(static_cast<DDS_DomainParticipantFactoryQos*>(NULL))) != 0 ||
        (rc = f(static_cast<DDS_DomainParticipantQos*>(NULL))) != 0 || (rc = f(static_cast<DDS_TopicQos*>(NULL))) != 0 ||
        (rc = f(static_cast<DDS_PublisherQos*>(NULL))) != 0 || (rc = f(static_cast<DDS_SubscriberQos*>(NULL))) != 0 ||
        (rc = f(static_cast<DDS_DataWriterQos*>(NULL))) != 0 || (rc = f(static_cast<DDS_DataReaderQos*>(NULL))) != 0;
    return rc;
}

// The messages of the profile copy, by kind.
template <class R>
const char* copyAssignMessage();
template <class R>
const char* copyInsertMessage();
#define QOS_COPY_MESSAGES(R, assignMsg, insertMsg)     \
    template <>                                        \
    const char* copyAssignMessage<R>()                 \
    {                                                  \
        return assignMsg;                              \
    }                                                  \
    template <>                                        \
    const char* copyInsertMessage<R>()                 \
    {                                                  \
        return insertMsg;                              \
    }
QOS_COPY_MESSAGES(DDS_DomainParticipantFactoryQos, "DomainParticipantFactoryQosAssign failed.",
                  "insert domainparticipantfactory profile failed.")
QOS_COPY_MESSAGES(DDS_DomainParticipantQos, "DomainParticipantQosAssign failed.", "insert domainparticipant profile failed.")
QOS_COPY_MESSAGES(DDS_TopicQos, "TopicQosAssign failed.", "insert Topic profile failed.")
QOS_COPY_MESSAGES(DDS_PublisherQos, "PublisherQosAssign failed.", "insert Publisher profile failed.")
QOS_COPY_MESSAGES(DDS_SubscriberQos, "SubscriberQosAssign failed.", "insert Subscriber profile failed.")
QOS_COPY_MESSAGES(DDS_DataWriterQos, "DataWriterQosAssign failed.", "insert DataWriter profile failed.")
QOS_COPY_MESSAGES(DDS_DataReaderQos, "DataReaderQosAssign failed.", "insert DataReader profile failed.")
#undef QOS_COPY_MESSAGES

// Copies every record of one kind of src into dst, replacing equal names.
template <class R>
QN_INT32 copyKind(QosProfile* dst, const QosProfile* src)
{
    typename Kind<R>::Map* from = Kind<R>::map(src);
    typename Kind<R>::Map* to = Kind<R>::map(dst);
    if (from == NULL || to == NULL || from == to) {
        return 0;
    }
    for (typename Kind<R>::Map::iterator it = from->begin(); it != from->end(); ++it) {
        char* name = copyName(it->first);
        R* record = newRecord<R>();
        if (name == NULL || record == NULL || !kindAssign(record, it->second)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "%s", copyAssignMessage<R>());
            QNDealloc(NULL, name);
            if (record != NULL) {
                deleteRecord(record);
            }
            return -2;
        }
        typename Kind<R>::Map::iterator old = to->find(name);
        if (old != to->end()) {
            QNDealloc(NULL, const_cast<char*>(old->first));
            deleteRecord(old->second);
            to->erase(old);
        }
        if (!to->insert(QNMakePair(static_cast<const char*>(name), record)).second) {
            QOS_LOG(kUnit, QNLOG_ERROR, "%s", copyInsertMessage<R>());
            QNDealloc(NULL, name);
            deleteRecord(record);
            return -3;
        }
    }
    return 0;
}

void deleteProfile(QosProfile* p)
{
    if (p != NULL) {
        QosProfileCleanUp(p);
        QNDealloc(NULL, p);
    }
}

void deleteLibrary(QosLibrary* l)
{
    if (l != NULL) {
        QosLibraryCleanUp(l);
        QNDealloc(NULL, l);
    }
}

// The part [first, last] of text equals name.
bool partEquals(const char* text, QN_INT32 first, QN_INT32 last, const char* name)
{
    const size_t n = (size_t)(last - first + 1);
    return name != NULL && strlen(name) == n && strncmp(text + first, name, n) == 0;
}

// The last separator "::" that starts before end (exclusive) and after the
// first character; -1 when there is none.
QN_INT32 lastSeparator(const char* text, QN_INT32 end)
{
    for (QN_INT32 i = end - 2; i >= 1; --i) {
        if (text[i] == ':' && text[i + 1] == ':') {
            return i;
        }
    }
    return -1;
}

template <class Map>
typename Map::iterator findIn(Map* map, const char* name, size_t length)
{
    // The map compares whole texts: look the part up through a copy.
    char stackName[256];
    char* key = length < sizeof(stackName) ? stackName : static_cast<char*>(QNMalloc(NULL, (unsigned)(length + 1)));
    if (key == NULL) {
        return map->end();
    }
    memcpy(key, name, length);
    key[length] = '\0';
    typename Map::iterator it = map->find(key);
    if (key != stackName) {
        QNDealloc(NULL, key);
    }
    return it;
}

}  // namespace

/* --------------------------------------------------------- records */

QosLibraryRepo* QosLibraryRepoNew(void)
{
    QosLibraryRepo* repo = static_cast<QosLibraryRepo*>(QNMalloc(NULL, sizeof(QosLibraryRepo)));
    if (repo == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "malloc for QosLibraryRepo failed.");
        return NULL;
    }
    repo->m_qosLibrarys = newMap<QosLibraryMap>();
    if (repo->m_qosLibrarys == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "malloc for QosLibraryRepo::QosLibraryMap failed.");
        QNDealloc(NULL, repo);
        return NULL;
    }
    return repo;
}

void QosLibraryRepoCleanUp(QosLibraryRepo* self)
{
    if (self == NULL || self->m_qosLibrarys == NULL) {
        return;
    }
    for (QosLibraryMapIterator it = self->m_qosLibrarys->begin(); it != self->m_qosLibrarys->end(); ++it) {
        QNDealloc(NULL, const_cast<char*>(it->first));
        deleteLibrary(it->second);
    }
    self->m_qosLibrarys->clear();
}

void QosLibraryRepoDelete(QosLibraryRepo* qosRepo)
{
    if (qosRepo == NULL) {
        return;
    }
    QosLibraryRepoCleanUp(qosRepo);
    deleteMap(qosRepo->m_qosLibrarys);
    QNDealloc(NULL, qosRepo);
}

QosLibrary* QosLibraryNew(void)
{
    QosLibrary* lib = static_cast<QosLibrary*>(QNMalloc(NULL, sizeof(QosLibrary)));
    if (lib == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "malloc for QosLibrary failed.");
        return NULL;
    }
    lib->m_qosProfiles = newMap<QosProfileMap>();
    if (lib->m_qosProfiles == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "new QosLibrary::QosProfileMap failed.");
        QNDealloc(NULL, lib);
        return NULL;
    }
    return lib;
}

void QosLibraryCleanUp(QosLibrary* self)
{
    if (self == NULL || self->m_qosProfiles == NULL) {
        return;
    }
    for (QosProfileMapIterator it = self->m_qosProfiles->begin(); it != self->m_qosProfiles->end(); ++it) {
        QNDealloc(NULL, const_cast<char*>(it->first));
        deleteProfile(it->second);
    }
    self->m_qosProfiles->clear();
    deleteMap(self->m_qosProfiles);
    self->m_qosProfiles = NULL;
}

QosProfile* QosProfileNew(void)
{
    QosProfile* p = static_cast<QosProfile*>(QNMalloc(NULL, sizeof(QosProfile)));
    if (p == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "malloc for QosProfile failed.");
        return NULL;
    }
    memset(static_cast<void*>(p), 0, sizeof(*p));
    p->m_factoryQosProfiles = newMap<FactoryQosProfileMap>();
    p->m_participantQosProfiles = newMap<ParticipantQosProfileMap>();
    p->m_topicQosProfiles = newMap<TopicQosProfileMap>();
    p->m_publisherQosProfiles = newMap<PublisherQosProfileMap>();
    p->m_subscriberQosProfiles = newMap<SubscriberQosProfileMap>();
    p->m_datareaderQosProfiles = newMap<DataReaderQosProfileMap>();
    p->m_datawriterQosProfiles = newMap<DataWriterQosProfileMap>();
    if (p->m_factoryQosProfiles == NULL || p->m_participantQosProfiles == NULL || p->m_topicQosProfiles == NULL ||
        p->m_publisherQosProfiles == NULL || p->m_subscriberQosProfiles == NULL ||
        p->m_datareaderQosProfiles == NULL || p->m_datawriterQosProfiles == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "malloc for QosProfile members failed.");
        deleteProfile(p);
        return NULL;
    }
    return p;
}

void QosProfileCleanUp(QosProfile* self)
{
    forEachKind([self](auto* kind) {
        cleanKind<std::remove_pointer_t<decltype(kind)>>(self);
        return 0;
    });
}

QN_INT32 QosProfileCopy(QosProfile* dst, const QosProfile* src)
{
    if (dst == NULL || src == NULL) {
        return -1;
    }
    if (dst == src) {
        return 0;
    }
    const QN_INT32 rc =
        forEachKind([dst, src](auto* kind) { return copyKind<std::remove_pointer_t<decltype(kind)>>(dst, src); });
    if (rc != 0) {
        QosProfileCleanUp(dst);
    }
    return rc;
}

QN_INT32 QosLibraryCopy(QosLibrary* dst, const QosLibrary* src)
{
    if (dst == NULL || src == NULL || dst->m_qosProfiles == NULL || src->m_qosProfiles == NULL) {
        return -1;
    }
    for (QosProfileMapIterator it = src->m_qosProfiles->begin(); it != src->m_qosProfiles->end(); ++it) {
        char* name = copyName(it->first);
        QosProfile* profile = QosProfileNew();
        if (name == NULL || profile == NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "QosProfileNew failed.");
            QNDealloc(NULL, name);
            deleteProfile(profile);
            return -1;
        }
        if (QosProfileCopy(profile, it->second) != 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "QosProfileCopy failed.");
            QNDealloc(NULL, name);
            deleteProfile(profile);
            return -2;
        }
        if (!dst->m_qosProfiles->insert(QNMakePair(static_cast<const char*>(name), profile)).second) {
            QOS_LOG(kUnit, QNLOG_ERROR, "insert qos profile failed.");
            QNDealloc(NULL, name);
            deleteProfile(profile);
            return -3;
        }
    }
    return 0;
}

/* ------------------------------------------------------ attributes */

QN_INT32 QosProfileAttributes(QNXMLElement* element, const char** name, const char** baseName)
{
    bool haveName = false;
    bool haveBase = false;
    for (size_t i = 0; element->attr != NULL && element->attr[i] != NULL; i += 2) {
        const char* attr = element->attr[i];
        const char* value = element->attr[i + 1];
        if (strcmp(attr, "name") == 0) {
            if (!haveName) {
                *name = value;
                haveName = true;
            }
        } else if (strcmp(attr, "base_name") == 0) {
            if (!haveBase) {
                *baseName = value;
                haveBase = true;
            }
        } else if (strcmp(attr, "topic_filter") != 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "unknown attribute(%s) in %s.", attr, element->name);
            return -1;
        }
    }
    if (!haveName) {
        *name = "default";
    }
    return 0;
}

QN_INT32 QosLibraryBaseNameSplit(const char* baseName, QN_INT32* splitIdx, QN_INT32 idxSize)
{
    const QN_INT32 len = baseName != NULL ? (QN_INT32)strlen(baseName) : 0;
    if (len == 0 || strcmp(baseName, "::") == 0 || (len >= 2 && baseName[len - 2] == ':' && baseName[len - 1] == ':')) {
        return -1;
    }
    const QN_INT32 pairs = idxSize / 2;
    for (QN_INT32 i = 0; i < idxSize; ++i) {
        splitIdx[i] = -1;
    }
    QN_INT32 end = len;  // exclusive end of the part being cut off
    for (QN_INT32 pair = pairs - 1; pair >= 0; --pair) {
        const QN_INT32 sep = pair > 0 ? lastSeparator(baseName, end) : -1;
        splitIdx[2 * pair] = sep >= 0 ? sep + 2 : 0;
        splitIdx[2 * pair + 1] = end - 1;
        if (sep < 0) {
            break;
        }
        end = sep;
    }
    return 0;
}

QN_INT32 QosLibrarySplitBaseName(const char* baseName, QN_INT32* libIdx, QN_INT32* profileIdx)
{
    *libIdx = -1;
    *profileIdx = -1;
    const QN_INT32 len = baseName != NULL ? (QN_INT32)strlen(baseName) : 0;
    if (len <= 3) {
        return 0;
    }
    *profileIdx = lastSeparator(baseName, len);
    if (*profileIdx > 0) {
        *libIdx = lastSeparator(baseName, *profileIdx);
    }
    return 0;
}

QosProfile* QosProfileGetBaseProfile(QosLibraryRepo* repo, const char* baseName, const char* parentLibName,
                                     QosLibrary* parentQosLibrary, const char* selfName, QosProfile* self,
                                     QN_INT32* profileNameEndIdx)
{
    QN_INT32 libEnd = -1;
    QN_INT32 profileEnd = -1;
    QosLibrarySplitBaseName(baseName, &libEnd, &profileEnd);
    *profileNameEndIdx = profileEnd >= 0 ? profileEnd + 2 : 0;
    QosLibrary* library = parentQosLibrary;
    if (libEnd >= 0 && !partEquals(baseName, 0, libEnd - 1, parentLibName)) {
        QosLibraryMapIterator it = findIn(repo->m_qosLibrarys, baseName, (size_t)libEnd);
        if (it == repo->m_qosLibrarys->end()) {
            return NULL;
        }
        library = it->second;
    }
    if (profileEnd < 0) {
        return self;
    }
    const QN_INT32 profileStart = libEnd >= 0 ? libEnd + 2 : 0;
    if (library == parentQosLibrary && partEquals(baseName, profileStart, profileEnd - 1, selfName)) {
        return self;
    }
    if (library == NULL || library->m_qosProfiles == NULL) {
        return NULL;
    }
    QosProfileMapIterator it = findIn(library->m_qosProfiles, baseName + profileStart, (size_t)(profileEnd - profileStart));
    return it != library->m_qosProfiles->end() ? it->second : NULL;
}

QN_INT32 QosLibraryFromXMLString(QosLibrary*, const char*)
{
    return -1;
}

/* ------------------------------------------------ reading the elements */

namespace {

// The messages of one kind while its QoS element is read; a format with a
// line takes the element's line first.
struct QosMessages {
    const char* noBase;
    bool noBaseLine;
    const char* assign;
    bool assignLine;
    const char* read;
    bool readLine;
    const char* profileRead;  // at the profile level, with the profile's line
    const char* profileInsert;
};

template <class R>
const QosMessages& messages();

#define QOS_MESSAGES(R, noBase, noBaseLine, assign, assignLine, read, readLine, profileRead, profileInsert) \
    template <>                                                                                          \
    const QosMessages& messages<R>()                                                                     \
    {                                                                                                    \
        static const QosMessages m = {noBase,   noBaseLine, assign,      assignLine,                     \
                                      read,     readLine,   profileRead, profileInsert};                 \
        return m;                                                                                        \
    }
#define QOS_NO_BASE "line[%u] failed get base qosprofile(%s) failed, error in <%s>."
QOS_MESSAGES(DDS_DomainParticipantFactoryQos, QOS_NO_BASE, true,
             "line[%u] DomainParticipantFactoryQosAssign failed, error in <%s>.", true,
             "DomainParticipantFactoryQosFromXMLElement failed, error in <%s>.", false,
             "line[%u] DomainParticipantFactoryQosFromXMLElement failed, error in <%s>.",
             "insert DomainParticipantFactoryQosProfile failed, error in <%s>.")
QOS_MESSAGES(DDS_DomainParticipantQos, QOS_NO_BASE, true, "DomainParticipantQosAssign failed, error in <%s>.", false,
             "line[%u] DomainParticipantQosFromXMLElement failed, error in <%s>.", true,
             "line[%u] DomainParticipantQosFromXMLElement failed, error in <%s>.",
             "insert DomainParticipantQosProfile failed, error in <%s>.")
QOS_MESSAGES(DDS_TopicQos, QOS_NO_BASE, true, "TopicQosAssign failed, error in <%s>.", false,
             "line[%u] TopicQosFromXMLElement failed, error in <%s>.", true,
             "line[%u] TopicQosFromXMLElement failed, error in <%s>.", "insert TopicQosProfile failed, error in <%s>.")
QOS_MESSAGES(DDS_PublisherQos, QOS_NO_BASE, true, "PublisherQosAssign failed, error in <%s>.", false,
             "line[%u] PublisherQosFromXMLElement failed, error in <%s>.", true,
             "line[%u] PublisherQosFromXMLElement failed, error in <%s>.",
             "insert PublisherQosProfile failed, error in <%s>.")
QOS_MESSAGES(DDS_SubscriberQos, QOS_NO_BASE, true, "SubscriberQosAssign failed, error in <%s>.", false,
             "line[%u] SubscriberQosFromXMLElement failed, error in <%s>.", true,
             "line[%u] SubscriberQosFromXMLElement failed, error in <%s>.",
             "insert SubscriberQosProfile failed, error in <%s>.")
QOS_MESSAGES(DDS_DataWriterQos, "failed get base qosprofile(%s) failed, error in <%s>.", false,
             "line[%u] DataWriterQosAssign failed, error in <%s>.", true,
             "line[%u] DataWriterQosFromXMLElement failed, error in <%s>.", true,
             "line[%u] DataWriterQosFromXMLElement failed, error in <%s>.",
             "insert DataWriterQosProfile failed, error in <%s>.")
QOS_MESSAGES(DDS_DataReaderQos, QOS_NO_BASE, true, "line[%u] DataReaderQosAssign failed, error in <%s>.", true,
             "line[%u] DataReaderQosFromXMLElement failed, error in <%s>.", true,
             "line[%u] DataReaderQosFromXMLElement failed, error in <%s>.",
             "insert DataReaderQosProfile failed, error in <%s>.")
#undef QOS_NO_BASE
#undef QOS_MESSAGES

void logElement(const char* format, bool withLine, QNXMLElement* e)
{
    if (withLine) {
        QOS_LOG(kUnit, QNLOG_ERROR, format, lineOf(e), e->name);
    } else {
        QOS_LOG(kUnit, QNLOG_ERROR, format, e->name);
    }
}

void logElementWith(const char* format, bool withLine, QNXMLElement* e, const char* text)
{
    if (withLine) {
        QOS_LOG(kUnit, QNLOG_ERROR, format, lineOf(e), text, e->name);
    } else {
        QOS_LOG(kUnit, QNLOG_ERROR, format, text, e->name);
    }
}

char* copyKeyOrLog(const char* name, QNXMLElement* e, const char* format)
{
    char* key = copyName(name);
    if (key == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, format, (int)(strlen(name) + 1), e->name);
    }
    return key;
}

// One QoS element of a profile: into the registered record of its name, or
// into the caller's fresh record; the base is applied first.
template <class R>
char* qosProfileFromXMLElement(QosLibraryRepo* repo, const char* libName, QosLibrary* lib, const char* profileName,
                               QosProfile* profile, R* self, QNXMLElement* e)
{
    const QosMessages& m = messages<R>();
    const char* name = NULL;
    const char* baseName = NULL;
    if (QosProfileAttributes(e, &name, &baseName) != 0) {
        return NULL;
    }
    typename Kind<R>::Map* map = Kind<R>::map(profile);
    typename Kind<R>::Map::iterator registered = map->find(name);
    R* target = registered != map->end() ? registered->second : self;
    if (baseName != NULL) {
        QN_INT32 qosStart = 0;
        QosProfile* baseProfile = QosProfileGetBaseProfile(repo, baseName, libName, lib, profileName, profile, &qosStart);
        typename Kind<R>::Map* baseMap = baseProfile != NULL ? Kind<R>::map(baseProfile) : NULL;
        if (baseMap == NULL) {
            logElementWith(m.noBase, m.noBaseLine, e, baseName);
            return NULL;
        }
        typename Kind<R>::Map::iterator base = baseMap->find(baseName + qosStart);
        if (base == baseMap->end()) {
            logElementWith("line[%u] failed get base qosprofile(%s) failed, error in <%s>.", true, e, baseName);
            return NULL;
        }
        // A base that is the record itself has nothing to give.
        if (base->second != target && !kindAssign(target, base->second)) {
            logElement(m.assign, m.assignLine, e);
            return NULL;
        }
    }
    if (kindRead(target, e) < 0) {
        logElement(m.read, m.readLine, e);
        return NULL;
    }
    return copyKeyOrLog(name, e, "malloc for qos profile keyName(%d) failed, error in <%s>.");
}

// Reads one QoS element child of a profile and stores its record.
template <class R>
bool readQosChild(QosLibraryRepo* repo, const char* libName, QosLibrary* lib, const char* profileName,
                  QosProfile* profile, QNXMLElement* profileElement, QNXMLElement* child)
{
    const QosMessages& m = messages<R>();
    R* record = newRecord<R>();
    if (record == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, Kind<R>::allocMessage(), 0u);
        return false;
    }
    char* name = qosProfileFromXMLElement(repo, libName, lib, profileName, profile, record, child);
    if (name == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, m.profileRead, lineOf(profileElement), profileElement->name);
        deleteRecord(record);
        return false;
    }
    typename Kind<R>::Map* map = Kind<R>::map(profile);
    if (map->find(name) != map->end()) {
        // The registered record was read in place.
        QNDealloc(NULL, name);
        deleteRecord(record);
        return true;
    }
    if (!map->insert(QNMakePair(static_cast<const char*>(name), record)).second) {
        QOS_LOG(kUnit, QNLOG_ERROR, m.profileInsert, profileElement->name);
        QNDealloc(NULL, name);
        deleteRecord(record);
        return false;
    }
    return true;
}

// Puts a record read into a copy in place of the registered one of the map
// entry, so that a failed read never touches what is registered.
template <class Map, class T, class Delete>
void replaceEntry(Map*, typename Map::iterator it, T* record, Delete deleteOld)
{
    T* old = it->second;
    it->second = record;
    deleteOld(old);
}

}  // namespace

#define QOS_PROFILE_READER(Fn, R)                                                                               \
    char* Fn(QosLibraryRepo* repo, const char* parentLibraryName, QosLibrary* parentLibrary,                 \
             const char* parentProfileName, QosProfile* parentProfile, R* self, QNXMLElement* element)       \
    {                                                                                                         \
        return qosProfileFromXMLElement(repo, parentLibraryName, parentLibrary, parentProfileName, parentProfile, \
                                        self, element);                                                       \
    }
QOS_PROFILE_READER(DomainParticipantFactoryQosProfileFromXMLElement, DDS_DomainParticipantFactoryQos)
QOS_PROFILE_READER(DomainParticipantQosProfileFromXMLElement, DDS_DomainParticipantQos)
QOS_PROFILE_READER(TopicQosProfileFromXMLElement, DDS_TopicQos)
QOS_PROFILE_READER(PublisherQosProfileFromXMLElement, DDS_PublisherQos)
QOS_PROFILE_READER(SubscriberQosProfileFromXMLElement, DDS_SubscriberQos)
QOS_PROFILE_READER(DataWriterQosProfileFromXMLElement, DDS_DataWriterQos)
QOS_PROFILE_READER(DataReaderQosProfileFromXMLElement, DDS_DataReaderQos)
#undef QOS_PROFILE_READER

char* QosProfileFromXMLElement(QosLibraryRepo* repo, const char* parentLibName, QosLibrary* parentQosLibrary,
                               QosProfile* self, QNXMLElement* element)
{
    const char* name = NULL;
    const char* baseName = NULL;
    if (QosProfileAttributes(element, &name, &baseName) != 0) {
        return NULL;
    }
    // A registered profile of this name is read through a copy in self,
    // which the caller puts in its place once the read has succeeded.
    QosProfileMapIterator registered = parentQosLibrary->m_qosProfiles->find(name);
    const QosProfile* original = NULL;
    if (registered != parentQosLibrary->m_qosProfiles->end()) {
        original = registered->second;
        if (QosProfileCopy(self, original) != 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "copy from base profile(%s) failed, error in <%s>.", name, element->name);
            return NULL;
        }
    }
    QosProfile* target = self;
    if (baseName != NULL) {
        QN_INT32 idx[4];
        if (QosLibraryBaseNameSplit(baseName, idx, 4) != 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] split baseName (%s) failed in tag(%s).", lineOf(element), baseName,
                    element->name);
            QosProfileCleanUp(target);
            return NULL;
        }
        QosLibrary* baseLibrary = parentQosLibrary;
        if (idx[0] >= 0 && !partEquals(baseName, idx[0], idx[1], parentLibName)) {
            QosLibraryMapIterator it = findIn(repo->m_qosLibrarys, baseName + idx[0], (size_t)(idx[1] - idx[0] + 1));
            if (it == repo->m_qosLibrarys->end()) {
                const std::string part(baseName + idx[0], (size_t)(idx[1] - idx[0] + 1));
                QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] unknown base libraray(%s), error in <%s>.", lineOf(element),
                        part.c_str(), element->name);
                QosProfileCleanUp(target);
                return NULL;
            }
            baseLibrary = it->second;
        }
        QosProfileMapIterator base = findIn(baseLibrary->m_qosProfiles, baseName + idx[2], (size_t)(idx[3] - idx[2] + 1));
        if (base == baseLibrary->m_qosProfiles->end()) {
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] unknown base profile(%s), error in <%s>.", lineOf(element), baseName,
                    element->name);
            QosProfileCleanUp(target);
            return NULL;
        }
        // A base that is this very profile has nothing to give.
        if (base->second != original && base->second != target && QosProfileCopy(target, base->second) != 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "copy from base profile(%s) failed, error in <%s>.", baseName, element->name);
            QosProfileCleanUp(target);
            return NULL;
        }
    }
    for (QNXMLElement* child = element->child; child != NULL; child = child->ordered) {
        bool ok = true;
        if (named(child, "participantfactory_qos")) {
            ok = readQosChild<DDS_DomainParticipantFactoryQos>(repo, parentLibName, parentQosLibrary, name, target,
                                                               element, child);
        } else if (named(child, "participant_qos")) {
            ok = readQosChild<DDS_DomainParticipantQos>(repo, parentLibName, parentQosLibrary, name, target, element,
                                                        child);
        } else if (named(child, "topic_qos")) {
            ok = readQosChild<DDS_TopicQos>(repo, parentLibName, parentQosLibrary, name, target, element, child);
        } else if (named(child, "publisher_qos")) {
            ok = readQosChild<DDS_PublisherQos>(repo, parentLibName, parentQosLibrary, name, target, element, child);
        } else if (named(child, "subscriber_qos")) {
            ok = readQosChild<DDS_SubscriberQos>(repo, parentLibName, parentQosLibrary, name, target, element, child);
        } else if (named(child, "datawriter_qos")) {
            ok = readQosChild<DDS_DataWriterQos>(repo, parentLibName, parentQosLibrary, name, target, element, child);
        } else if (named(child, "datareader_qos")) {
            ok = readQosChild<DDS_DataReaderQos>(repo, parentLibName, parentQosLibrary, name, target, element, child);
        } else {
            logUnknown(child, element);
        }
        if (!ok) {
            QosProfileCleanUp(target);
            return NULL;
        }
    }
    char* key = copyKeyOrLog(name, element, "malloc for qos library keyName(%d) failed, error in <%s>.");
    if (key == NULL) {
        QosProfileCleanUp(target);
    }
    return key;
}

namespace {

// Stores a profile read by name: in place of a registered one, else new.
bool storeProfile(QosLibrary* lib, char* name, QosProfile* profile, QNXMLElement* element, bool throughSubscript)
{
    QosProfileMapIterator it = lib->m_qosProfiles->find(name);
    if (it != lib->m_qosProfiles->end()) {
        replaceEntry(lib->m_qosProfiles, it, profile, deleteProfile);
        QNDealloc(NULL, name);
        return true;
    }
    if (throughSubscript) {
        (*lib->m_qosProfiles)[name] = profile;
        it = lib->m_qosProfiles->find(name);
        if (it != lib->m_qosProfiles->end() && it->second == profile) {
            return true;
        }
    } else if (lib->m_qosProfiles->insert(QNMakePair(static_cast<const char*>(name), profile)).second) {
        return true;
    }
    if (element != NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "insert QosProfileMap failed, error in <%s>.", element->name);
    }
    QNDealloc(NULL, name);
    deleteProfile(profile);
    return false;
}

}  // namespace

char* QosLibraryFromXMLElement(QosLibraryRepo* repo, QosLibrary* self, QNXMLElement* element)
{
    const char* name = NULL;
    const char* baseName = NULL;
    if (QosProfileAttributes(element, &name, &baseName) != 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "get attributes failed in tag(%s).", element->name);
        return NULL;
    }
    // A registered library of this name is read through a copy in self; the
    // caller puts it in place once the read has succeeded.
    QosLibraryMapIterator registered = repo->m_qosLibrarys->find(name);
    if (registered != repo->m_qosLibrarys->end() && QosLibraryCopy(self, registered->second) != 0) {
        QosLibraryCleanUp(self);
        return NULL;
    }
    for (QNXMLElement* child = element->child; child != NULL; child = child->ordered) {
        if (!named(child, "qos_profile")) {
            logUnknown(child, element);
            continue;
        }
        QosProfile* profile = QosProfileNew();
        if (profile == NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "QosProfileNew failed in <%s>", element->name);
            QosLibraryCleanUp(self);
            return NULL;
        }
        char* profileName = QosProfileFromXMLElement(repo, name, self, profile, child);
        if (profileName == NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "QosProfileFromXMLElement failed, error in <%s>.", element->name);
            deleteProfile(profile);
            QosLibraryCleanUp(self);
            return NULL;
        }
        if (!storeProfile(self, profileName, profile, element, false)) {
            QosLibraryCleanUp(self);
            return NULL;
        }
    }
    char* key = copyKeyOrLog(name, element, "malloc for qos library keyName(%d) failed, error in <%s>.");
    if (key == NULL) {
        QosLibraryCleanUp(self);
    }
    return key;
}

QN_INT32 QosLibraryRepoAddQosFromXMLElement(QosLibraryRepo* self, QNXMLElement* element)
{
    if (!named(element, "qos_library")) {
        QOS_LOG(kUnit, QNLOG_WARNING, "line[%u] Unknown tag <%s>", lineOf(element), element->name);
        return -2;
    }
    QosLibrary* lib = QosLibraryNew();
    if (lib == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QosLibraryNew(%08x) failed.", 0u);
        return -3;
    }
    char* name = QosLibraryFromXMLElement(self, lib, element);
    if (name == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QosLibraryFromXMLElement failed, error in <%s>.", element->name);
        deleteLibrary(lib);
        return -4;
    }
    QosLibraryMapIterator it = self->m_qosLibrarys->find(name);
    if (it != self->m_qosLibrarys->end()) {
        // The profiles read are kept all the same; the caller learns of the repeat.
        replaceEntry(self->m_qosLibrarys, it, lib, deleteLibrary);
        QOS_LOG(kUnit, QNLOG_ERROR, "duplicated qosLibrary <%s>.", name);
        QNDealloc(NULL, name);
        return -4;
    }
    if (!self->m_qosLibrarys->insert(QNMakePair(static_cast<const char*>(name), lib)).second) {
        QOS_LOG(kUnit, QNLOG_ERROR, "insert qosLibrary failed, error in <%s>.", element->name);
        QNDealloc(NULL, name);
        deleteLibrary(lib);
        return -4;
    }
    return 0;
}

QN_INT32 QosLibraryAddQosProfileFromXMLElement(QosLibraryRepo* self, const char* library_name,
                                               QNXMLElement* qos_profile_xml_root)
{
    QosLibraryMapIterator it = self->m_qosLibrarys->find(library_name);
    if (it == self->m_qosLibrarys->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QoS library \"%s\" not existed.", library_name);
        return -1;
    }
    QosProfile* profile = QosProfileNew();
    if (profile == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QosProfileNew failed");
        return -1;
    }
    char* name = QosProfileFromXMLElement(self, library_name, it->second, profile, qos_profile_xml_root);
    if (name == NULL) {
        deleteProfile(profile);
        return -1;
    }
    return storeProfile(it->second, name, profile, NULL, true) ? 0 : -1;
}

QN_INT32 QosLibraryRepoAddQosDocument(QosLibraryRepo* self, QNXMLElement* root)
{
    if (named(root, "qos_library")) {
        if (QosLibraryRepoAddQosFromXMLElement(self, root) < 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "Add QoS library failed.");
            return 1;
        }
        return 0;
    }
    if (!named(root, "qndds_qos")) {
        QOS_LOG(kUnit, QNLOG_ERROR, "unknown root tag(%s).", root != NULL && root->name != NULL ? root->name : "");
        return 1;
    }
    QN_INT32 result = 0;
    for (QNXMLElement* child = root->child; child != NULL; child = child->ordered) {
        if (QosLibraryRepoAddQosFromXMLElement(self, child) < 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "Add QoS library from element(%s) failed.", child->name);
            result = 1;
        }
    }
    return result;
}

/* ------------------------------------------------- queries and edits */

QosProfile* QosLibraryRepoGetQosProfile(QosLibraryRepo* self, const char* library_name, const char* profile_name)
{
    QosLibraryMapIterator lib = self->m_qosLibrarys->find(library_name);
    if (lib == self->m_qosLibrarys->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "unknown qos library_name(%s).", library_name);
        return NULL;
    }
    QosProfileMapIterator profile = lib->second->m_qosProfiles->find(profile_name);
    if (profile == lib->second->m_qosProfiles->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "unknown qos profile_name(%s %s).", library_name, profile_name);
        return NULL;
    }
    return profile->second;
}

namespace {

template <class R>
QN_INT32 getQos(QosLibraryRepo* self, const char* library_name, const char* profile_name, const char* qos_name,
                R* qos)
{
    if (self == NULL || library_name == NULL || profile_name == NULL || qos == NULL) {
        return -1;
    }
    if (qos_name == NULL) {
        qos_name = "default";
    }
    QosProfile* profile = QosLibraryRepoGetQosProfile(self, library_name, profile_name);
    if (profile == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QosLibraryRepoGetQosProfile failed.");
        return -1;
    }
    typename Kind<R>::Map* map = Kind<R>::map(profile);
    typename Kind<R>::Map::iterator it = map->find(qos_name);
    if (it == map->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "unknown qos qos_name(%s %s %s).", library_name, profile_name, qos_name);
        return -3;
    }
    if (!kindAssign(qos, it->second)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%sAssign failed.(%s %s %s).", Kind<R>::base(), library_name, profile_name,
                qos_name);
        return -3;
    }
    return 0;
}

// Appends the names of a map that match the pattern, in ascending order.
template <class Map>
void lookupNames(Map* map, const char* pattern, DDS_StringSeq* names)
{
    (void)DDS_StringSeq_set_maximum(names, (DDS_ULong)map->size());
    for (typename Map::iterator it = map->begin(); it != map->end(); ++it) {
        if (QNString::match(pattern, it->first)) {
            DDS_String name = const_cast<DDS_String>(it->first);
            (void)DDS_StringSeq_append(names, &name);
        }
    }
}

}  // namespace

#define QOS_GETTER(Fn, R)                                                                                         \
    QN_INT32 Fn(QosLibraryRepo* self, const char* library_name, const char* profile_name, const char* qos_name, \
                R* qos)                                                                                         \
    {                                                                                                           \
        return getQos(self, library_name, profile_name, qos_name, qos);                                         \
    }
QOS_GETTER(QosLibraryRepoGetDomainParticipantFactoryQos, DDS_DomainParticipantFactoryQos)
QOS_GETTER(QosLibraryRepoGetDomainParticipantQos, DDS_DomainParticipantQos)
QOS_GETTER(QosLibraryRepoGetTopicQos, DDS_TopicQos)
QOS_GETTER(QosLibraryRepoGetPublisherQos, DDS_PublisherQos)
QOS_GETTER(QosLibraryRepoGetSubscriberQos, DDS_SubscriberQos)
QOS_GETTER(QosLibraryRepoGetDataWriterQos, DDS_DataWriterQos)
QOS_GETTER(QosLibraryRepoGetDataReaderQos, DDS_DataReaderQos)
#undef QOS_GETTER

QN_INT32 QosLibraryRepoLookupQosLibrary(QosLibraryRepo* self, const char* pattern, DDS_StringSeq* names)
{
    lookupNames(self->m_qosLibrarys, pattern, names);
    return 0;
}

QN_INT32 QosLibraryRepoLookupQosProfile(QosLibraryRepo* self, const char* qos_library_name, const char* pattern,
                                        DDS_StringSeq* names)
{
    if (self == NULL || qos_library_name == NULL || pattern == NULL || names == NULL) {
        return -1;
    }
    QosLibraryMapIterator lib = self->m_qosLibrarys->find(qos_library_name);
    if (lib == self->m_qosLibrarys->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QoS library \"%s\" not existed.", qos_library_name);
        return -1;
    }
    lookupNames(lib->second->m_qosProfiles, pattern, names);
    return 0;
}

QN_INT32 QosLibraryRepoRemoveQosLibrary(QosLibraryRepo* self, const char* qos_library_name)
{
    QosLibraryMapIterator it = self->m_qosLibrarys->find(qos_library_name);
    if (it == self->m_qosLibrarys->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QoS library \"%s\" not existed.", qos_library_name);
        return -1;
    }
    char* key = const_cast<char*>(it->first);
    QosLibrary* lib = it->second;
    self->m_qosLibrarys->erase(it);
    QNDealloc(NULL, key);
    deleteLibrary(lib);
    return 0;
}

QN_INT32 QosLibraryRemoveQosProfile(QosLibraryRepo* self, const char* library_name, const char* profile_name)
{
    QosLibraryMapIterator lib = self->m_qosLibrarys->find(library_name);
    if (lib == self->m_qosLibrarys->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QoS library \"%s\" not existed.", library_name);
        return -1;
    }
    QosProfileMap* profiles = lib->second->m_qosProfiles;
    QosProfileMapIterator it = profiles->find(profile_name);
    if (it == profiles->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QoS profile \"%s\" not existed.", profile_name);
        return -1;
    }
    char* key = const_cast<char*>(it->first);
    QosProfile* profile = it->second;
    profiles->erase(it);
    deleteProfile(profile);
    QNDealloc(NULL, key);
    return 0;
}
