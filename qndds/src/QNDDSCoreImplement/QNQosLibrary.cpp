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

// Tolerates a null element and an element without a name, both of which simply do not match.
// ParseHexQosDataXMLElement depends on this to stop at the first missing item.
bool named(const QNXMLElement* element, const char* name)
{
    return element != NULL && element->name != NULL && strcmp(element->name, name) == 0;
}

/* ------------------------------------------------------------ walking */

enum Check { CHECK_NONE, CHECK_SINGLE, CHECK_SINGLE_LEAF };

// Reads one element into a field that the function object has captured by pointer. Zero means
// success; any other value ends the reading of the parent element.
typedef std::function<QN_INT32(QNXMLElement*)> ReadFn;

// One child element a reader accepts.
struct Rule {
    const char* name;
    Check check;
    // Runs after the check has passed, on the first element of its name.
    ReadFn read;
    bool quiet;  // a failure of its value logs its own message only
};

// Builds one entry of the tables passed to readChildren. Since the read function holds raw
// pointers into the record being filled, a rule must not outlive that record.
Rule rule(const char* name, Check check, ReadFn read, bool quiet = false)
{
    Rule r;
    r.name = name;
    r.check = check;
    r.read = std::move(read);
    r.quiet = quiet;
    return r;
}

// Non-zero means refused, and the check has then already logged its reason. CHECK_NONE accepts
// anything; it serves readers that test repetition themselves and elements whose repetition is
// merely worth a warning.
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
    // The sibling link leads to the next different name, while later elements of the same name
    // hang on the next link of the first one. One pass therefore sees each name once, and the
    // checks see the first element of each.
    for (QNXMLElement* child = element->child; child != NULL; child = child->sibling) {
        const Rule* found = NULL;
        for (const Rule& r : rules) {
            if (named(child, r.name)) {
                found = &r;
                break;
            }
        }
        // An unknown name is skipped, not refused, so a profile that holds an element this reader
        // does not know still loads.
        if (found == NULL) {
            logUnknown(child, element);
            continue;
        }
        if (applyCheck(found->check, child) != 0) {
            logErrorIn(child);
            return -1;
        }
        // The first failure ends the walk, and fields read before it keep their new values. A
        // record must therefore be treated as half filled after -1, which is why the profile code
        // works on copies.
        if (found->read(child) != 0) {
            if (!found->quiet) {
                logErrorIn(child);
            }
            return -1;
        }
        // Under the two other checks a repetition has already been refused, so there is nothing
        // left to warn about.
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
    // Captures the field's address and not its value, so that the parser writes straight into the
    // record. The other field readers below work the same way.
    return [field](QNXMLElement* c) { return QNStringToBoolean(QNXMLText(c), field); };
}

// For limits that may be unbounded: the word LENGTH_UNLIMITED is stored as -1, and other text must
// be an unsigned decimal or 0x number.
ReadFn countField(DDS_Long* field)
{
    return [field](QNXMLElement* c) { return QNStringToInt32wUnlimited(QNXMLText(c), field); };
}

// Unsigned fields keep the 32-bit pattern of the number read.
ReadFn countFieldU(DDS_ULong* field)
{
    return [field](QNXMLElement* c) {
        // Seeded with the present value because the result is written back even after a failure: a
        // bad character then leaves the field as it was, whereas an empty text sets it to 0.
        // LENGTH_UNLIMITED arrives as -1 and is stored as 0xffffffff.
        QN_INT32 v = (QN_INT32)*field;
        const QN_INT32 rc = QNStringToInt32wUnlimited(QNXMLText(c), &v);
        *field = (DDS_ULong)v;
        return rc;
    };
}

// Unlike countField it does not know the word LENGTH_UNLIMITED, which fails here as an invalid
// character.
ReadFn intField(DDS_Long* field)
{
    return [field](QNXMLElement* c) { return QNStringToInt32(QNXMLText(c), field); };
}

ReadFn intFieldU(DDS_ULong* field)
{
    return [field](QNXMLElement* c) {
        // The same write-back as in countFieldU, so a text with a bad character puts the old value
        // back.
        QN_INT32 v = (QN_INT32)*field;
        const QN_INT32 rc = QNStringToInt32(QNXMLText(c), &v);
        *field = (DDS_ULong)v;
        return rc;
    };
}

ReadFn durationField(DDS_Duration_t* field)
{
    // DurationFromXMLElement refuses a repeated element by itself, so rules with this reader can
    // do without a check of their own.
    return [field](QNXMLElement* c) { return DurationFromXMLElement(field, c); };
}

ReadFn stringSeqField(DDS_StringSeq* field)
{
    return [field](QNXMLElement* c) { return QNStringSeqFromXMLElement(field, c); };
}

template <class K>
ReadFn enumField(K* field, QN_INT32 (*parse)(const char*, K*))
{
    // The parser's signature fixes the enumerator type K, so a field of one kind cannot be paired
    // with the parser of another without a compile error.
    return [field, parse](QNXMLElement* c) { return parse(QNXMLText(c), field); };
}

// Texts of the log policy: the bytes and one terminating zero.
ReadFn textField(DDS_CharSeq* field)
{
    return [field](QNXMLElement* c) {
        const char* text = QNXMLText(c);
        // The count includes the terminating zero: the text ab becomes three bytes, and an empty
        // text one byte.
        const size_t n = strlen(text) + 1;
        // Sequence lengths are 32 bits wide; a longer text is refused, since the cast below would
        // cut its length.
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
    // A null text skips the loop and ends in the error message, like a text that matches nothing.
    for (size_t i = 0; text != NULL && i < count; ++i) {
        // Adding 4 steps over the DDS_ prefix, so every name in these tables has to begin with it.
        // For durability, both DDS_VOLATILE_DURABILITY_QOS and VOLATILE_DURABILITY_QOS match the
        // first entry.
        if (strcmp(text, names[i].name) == 0 || (allowShort && strcmp(text, names[i].name + 4) == 0)) {
            *value = names[i].value;
            return 0;
        }
    }
    // The message is itself the format and must contain exactly one string placeholder.
    QOS_LOG(kUnit, QNLOG_ERROR, message, text != NULL ? text : "");
    return -1;
}

// Parses into a plain int first and casts after a match, so the caller's kind keeps its old value
// when the text is unknown. The table's length is deduced from the array, so an added entry needs
// no other change.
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

// Makes the text from the enumerator's own identifier, so that the name in a profile and the value
// stored cannot drift apart.
#define QOS_ENUM(x) {#x, x}

// These tables serve both directions: the parsers look up values by name, and enumLeaf looks up
// names by value when a record is written. An enumerator missing here can be neither read nor
// written.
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
    // The parser logs its own message on failure, which is why the rule using it is marked quiet.
    return enumParse(text, kind, kLogBackup, "error in DDS_LogBackupKind (%s).");
}

QN_INT32 gatewayKindFromString(const char* text, DDS_GatewayQosPolicyKind* kind)
{
    // The last argument switches the short spelling off: a gateway kind must carry the full name
    // with its DDS_ prefix.
    return enumParse(text, kind, kGateway, "error in GatewayQosPolicyKind (%s).", false);
}

/* ------------------------------------------------------ octet data */

// The three data policies share their one child, the octet data value.
QN_INT32 octetDataFromXMLElement(DDS_CharSeq* data, QNXMLElement* element)
{
    QNXMLElement* value = element->child;
    // An empty element is accepted and leaves the data as it was, so a default or a value taken
    // from a base stays in force.
    if (value == NULL) {
        return 0;
    }
    // The ordered link names the following child whatever it is called, so a second child of any
    // name is refused here, and not just a repeated value element.
    if (value->ordered != NULL) {
        logErrorIn(value);
        return -1;
    }
    // Stricter than readChildren: a child with a different name fails the element instead of
    // drawing a warning.
    if (!named(value, "value")) {
        QOS_LOG(kUnit, QNLOG_WARNING, "line[%u] unknown tag <%s> in <%s>", lineOf(value), value->name, element->name);
        return -1;
    }
    // The attribute decides between the two notations: with it the children are a list of single
    // bytes, without it the element's text is the data.
    if (QNXMLAttr(value, "sequenceMaxLength") != NULL) {
        if (ParseHexQosDataXMLElement(value, data) != 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] error in <%s>, failed to parse value.", lineOf(value), element->name);
            return -1;
        }
        return 0;
    }
    // The plain-text form stores the terminating zero too, so ab is read as three bytes, while the
    // byte-list form stores exactly the bytes listed.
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
    // Hexadecimal numbers are held to the same signed range as decimal ones: 0x7f is 127 and
    // passes, 0x80 is 128 and is refused; that byte is written as -128.
    if (text[0] == '0' && text[1] == 'x') {
        v = strtol(text + 2, &end, 16);
        // strtol leaves the end pointer at the start when it finds no digits, the one way to tell
        // an empty number from a real 0.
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
    // Called before each append. Doubling gives capacities 1, 2, 4, 8, so a long list needs few
    // reallocations.
    if (seq->_length != seq->_maximum) {
        return true;
    }
    const DDS_ULong newMax = seq->_maximum == 0 ? 1 : seq->_maximum * 2;
    // The first test catches the wrap of the 32-bit product: from 0x80000000 the doubled value is
    // 0, which is not larger and counts as a failure.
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
        // Before the first item the walk follows the sibling link, so a foreign name is passed
        // over in one step together with its repetitions.
        if (!named(child, "element")) {
            logUnknown(child, element);
            child = child->sibling;
            continue;
        }
        if (QNXMLIsLeafElement(child) != 0) {
            logErrorIn(child);
            return -1;
        }
        // Once an item is reached, a sibling means that another tag name follows in the same list;
        // unlike a foreign name ahead of the items, this fails the list.
        if (child->sibling != NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] unknown tag <%s>.", lineOf(child), child->sibling->name);
            return -1;
        }
        // The add function logs its own reason. Items added so far stay in the sequence, so after
        // -1 it may hold part of the list.
        if (!add(seq, child)) {
            return -1;
        }
        // Items share one name, and the ordered link visits them in document order, which becomes
        // their order in the sequence.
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
    // Visits each child name once. A missing child leaves the matching field as the caller
    // initialised it, and the order of name, value and propagate in the element does not matter.
    for (QNXMLElement* child = element->child; child != NULL; child = child->sibling) {
        bool known = true;
        bool ok = true;
        if (named(child, "name")) {
            ok = QNXMLIsSingleLeafElement(child) == 0;
            if (ok) {
                const char* text = QNXMLText(child);
                const size_t n = strlen(text) + 1;
                // The copy is made before the old name is released, so running out of memory does
                // not leave the property with a dangling name.
                char* copy = n <= 0xffffffffu ? static_cast<char*>(QNMalloc(NULL, (unsigned)n)) : NULL;
                ok = copy != NULL;
                if (ok) {
                    memcpy(copy, text, n);
                    // Frees a name that the property already holds, since the assignment below
                    // would otherwise lose it.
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
        // An unknown child is a warning here too and does not undo the fields already read.
        if (!known) {
            logUnknown(child, element);
            continue;
        }
        if (!ok) {
            // Cleared before the error is returned, so the caller gets back a property without
            // leftover strings.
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
    // The sequence is not emptied first: items are added behind those already present, so
    // properties from a default or from a base profile stay. Compare QNStringSeqFromXMLElement,
    // which replaces its list.
    for (QNXMLElement* child = element->child; child != NULL; child = child->ordered) {
        if (!named(child, "element")) {
            clear(seq);
            logUnknown(child, element);
            return -1;
        }
        // A sibling shows that some other tag name occurs beside the items. It is refused, where
        // itemSeqFromXMLElement would still skip foreign names ahead of the first item.
        if (child->sibling != NULL) {
            clear(seq);
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] unknown tag <%s>.", lineOf(child), child->sibling->name);
            return -1;
        }
        // Room is made before the item is built, so at this failure there is no item to release
        // yet.
        if (!growIfFull(seq, setMaximum, "QNStringSetMaximum(%d %d) failed.")) {
            clear(seq);
            return -1;
        }
        P item;
        // Initialised before the reader runs, because the reader frees a name or value it finds in
        // place, and an uninitialised pointer there would be passed to the allocator.
        init(&item, NULL, DDS_BOOLEAN_FALSE);
        if (readItem(&item, child) != 0) {
            fini(&item, NULL, DDS_BOOLEAN_FALSE);
            clear(seq);
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] unknown tag <%s>.", lineOf(child),
                    child->sibling != NULL ? child->sibling->name : "nil");
            return -1;
        }
        (void)append(seq, &item);
        // The item's strings are freed straight after the append, so the sequence must not hold on
        // to the item's own pointers.
        fini(&item, NULL, DDS_BOOLEAN_FALSE);
    }
    return 0;
}

// Gives the sequence call the bool result that the function-pointer parameter of
// propertySeqFromXMLElement asks for.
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
    // After a failed read this runs twice on the same item, once as the reader's clear step and
    // once as the sequence's clean-up; setting both pointers to null keeps the second run from
    // freeing them again.
    QNDealloc(NULL, p->name);
    QNDealloc(NULL, p->value);
    p->name = NULL;
    p->value = NULL;
    return 0;
}

QN_INT32 binaryPropertyItemFinalize(DDS_BinaryProperty_t* p, QNMemPool*, DDS_Boolean)
{
    // The binary counterpart: here the value is an octet sequence, which has its own finaliser,
    // and the name alone is a plain allocation.
    QNDealloc(NULL, p->name);
    p->name = NULL;
    DDS_OctetSeq_finalize(&p->value);
    return 0;
}

// The end of an entity QoS element: the consistency check of the record,
// whose failure is logged with the element's line and name.
const char* const kLogicError = "line[%u] logic error in <%s>.";

// Takes the verdict ready made, so the caller's argument does the checking. The format must accept
// a line number and then a tag name, in that order.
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
    // Wraps a reader of the form (record, element) so that whole policies, and policies inside
    // policies, fit into the same rule tables as single fields.
    return [field, reader](QNXMLElement* c) { return reader(field, c); };
}

}  // namespace

/* ------------------------------------------------------ element checks */

QN_INT32 QNXMLIsSingleElement(QNXMLElement* element)
{
    // The next link points forward, so a repetition is noticed on the first element of a name;
    // readChildren passes exactly that one.
    if (element->next != NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] too many <%s> should maxOccurs is 1.", lineOf(element), element->name);
        return -1;
    }
    return 0;
}

QN_INT32 QNXMLIsLeafElement(QNXMLElement* element)
{
    // Just the children are tested here. Sequence items use this check because they repeat by
    // design.
    if (element->child != NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] <%s> should be a leaf element.", lineOf(element), element->name);
        return -1;
    }
    return 0;
}

QN_INT32 QNXMLIsSingleLeafElement(QNXMLElement* element)
{
    // Repetition is tested before nesting, so an element with both problems is reported as
    // repeated.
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
    // The match is exact and in lower case: TRUE, 1 or a text with surrounding blanks are refused.
    // On failure the field keeps its value.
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
    // An empty text fails and also sets the value to 0, whereas a bad character or an overflow
    // leaves the value as it was.
    if (text == NULL || text[0] == '\0') {
        *value = 0;
        return -1;
    }
    const size_t len = strlen(text);
    // The prefix counts when at least one character follows it: a bare 0x is parsed as decimal and
    // refused at the x.
    const bool hex = len > 2 && text[0] == '0' && text[1] == 'x';
    const unsigned base = hex ? 16 : 10;
    // Accumulated wider than 32 bits, so a value that does not fit is
    // refused instead of wrapping to another number.
    QN_UINT64 v = 0;
    // No sign is accepted, so -1 fails at the minus. Negative values have to be given as their
    // 32-bit pattern, the way signedText writes them.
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
        // The accumulator is at most 0xffffffff before this step, so even times 16 plus 15 fits
        // easily into 64 bits and the range test below sees the true number.
        v = v * base + digit;
        // The limit is the full unsigned range: 4294967295 passes and is stored as -1, 4294967296
        // is refused.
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
    // The word is compared before any number is parsed, since its first letter would be refused as
    // an invalid character.
    if (text != NULL && strcmp(text, "LENGTH_UNLIMITED") == 0) {
        *value = -1;
        return 0;
    }
    // Both levels log on failure: the number parser names the bad character or range, and this one
    // adds the whole text.
    if (QNStringToInt32(text, value) != 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "error in nonNegativeInteger_UNLIMITED (%s).", text != NULL ? text : "");
        return -1;
    }
    return 0;
}

QN_INT32 QNStringToDurationSec(const char* text, QN_INT32* value)
{
    // Two words mean infinite seconds. DURATION_INFINITY is also understood for nanoseconds, so
    // one word can be used in both children of a duration.
    if (text != NULL && (strcmp(text, "DURATION_INFINITY") == 0 || strcmp(text, "DURATION_INFINITE_SEC") == 0)) {
        *value = DDS_DURATION_INFINITE_SEC;
        return 0;
    }
    if (text != NULL && strcmp(text, "DURATION_ZERO_SEC") == 0) {
        *value = 0;
        return 0;
    }
    // Other texts are plain numbers, which may use the 0x form; that is how a negative number of
    // seconds written by signedText comes back.
    if (QNStringToInt32(text, value) != 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "error in nonNegativeInteger_Duration (%s).", text != NULL ? text : "");
        return -1;
    }
    return 0;
}

QN_INT32 QNStringToDurationNanoSec(const char* text, QN_UINT32* value)
{
    // The nanosecond words differ from those for seconds: DURATION_INFINITE_SEC is not accepted
    // here, nor DURATION_INFINITE_NSEC for seconds.
    if (text != NULL && (strcmp(text, "DURATION_INFINITY") == 0 || strcmp(text, "DURATION_INFINITE_NSEC") == 0)) {
        *value = DDS_DURATION_INFINITE_NSEC;
        return 0;
    }
    if (text != NULL && strcmp(text, "DURATION_ZERO_NSEC") == 0) {
        *value = 0;
        return 0;
    }
    // Parsed through a signed temporary seeded with the current value, as in countFieldU, so that
    // the assignment after a bad character restores what was there.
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
    // This parser and the ones after it differ in table and message alone, and they accept names
    // with or without the DDS_ prefix.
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
    // Tested here because the rules for durations mostly carry no check, so a duration given twice
    // fails wherever it is used.
    if (QNXMLIsSingleElement(element) != 0) {
        logErrorIn(element);
        return -1;
    }
    for (QNXMLElement* child = element->child; child != NULL; child = child->sibling) {
        QN_INT32 rc = 0;
        // Each part is optional: a period that holds just a sec of 5 sets the seconds to 5 and
        // leaves the nanoseconds at the default or base value.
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
        // Logs the part that failed, and the caller then logs the duration element as well, so the
        // log leads from the inner element to the outer one.
        if (rc != 0) {
            logErrorIn(child);
            return -1;
        }
    }
    return 0;
}

QN_INT32 QNStringSeqFromXMLElement(DDS_StringSeq* seq, QNXMLElement* element)
{
    // Cleared first, so a list in a profile replaces the default or inherited one instead of
    // extending it. An empty list element therefore empties the sequence.
    DDS_StringSeq_clear(seq);
    return itemSeqFromXMLElement<DDS_StringSeq>(seq, element, [](DDS_StringSeq* s, QNXMLElement* item) {
        // Capacity is arranged before the append. The small lambda only turns the result of the
        // sequence call into a bool.
        if (!growIfFull(s, [](DDS_StringSeq* x, DDS_ULong m) { return DDS_StringSeq_set_maximum(x, m) != 0; },
                        "QNStringSetMaximum(%d %d) failed.")) {
            return false;
        }
        // The text still belongs to the XML tree; the cast merely satisfies the sequence's
        // non-const element type, and nothing here writes through it.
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
    // Replaces the former contents, like the string list.
    DDS_ULongSeq_clear(seq);
    return itemSeqFromXMLElement<DDS_ULongSeq>(seq, element, [](DDS_ULongSeq* s, QNXMLElement* item) {
        DDS_ULong v = 0;
        // Reads through the same field reader as ordinary members, applied directly to the item.
        // It is the variant without LENGTH_UNLIMITED, so a mask with all bits set must be given as
        // a number.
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
    // The shared reader handles name and propagate; the two functions passed in supply what
    // differs for text values, storing the value and clearing the property.
    return propertyItemFromXMLElement<DDS_Property_t>(
        property, element,
        [](DDS_Property_t* p, const char* text) {
            const size_t n = strlen(text) + 1;
            // Allocated before the old value is released, the same order as for the name, so that
            // a failure leaves a consistent property to clear.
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
            // No terminating zero is counted: the text ab becomes two octets, where a text
            // property would keep a three-byte string.
            const size_t n = strlen(text);
            return n <= 0xffffffffu &&
                   DDS_OctetSeq_from_array(&p->value, reinterpret_cast<const DDS_Octet*>(text), (DDS_ULong)n) != 0;
        },
        [](DDS_BinaryProperty_t* p) {
            // Frees the name and empties the value but leaves the octet buffer allocated;
            // binaryPropertyItemFinalize, which runs next in the sequence reader, releases that.
            QNDealloc(NULL, p->name);
            p->name = NULL;
            DDS_OctetSeq_set_length(&p->value, 0);
        });
}

QN_INT32 PropertySeqFromXMLElement(DDS_PropertySeq* seq, QNXMLElement* element)
{
    // Items are ended by propertyItemFinalize, which frees the strings the reader allocated
    // without consulting the owned flag.
    return propertySeqFromXMLElement<DDS_PropertySeq, DDS_Property_t>(
        seq, element, propertySetMaximum, DDS_PropertySeq_clear, DDS_PropertySeq_append, PropertyInitialize,
        propertyItemFinalize, PropertyFromXMlElement);
}

QN_INT32 BinaryPropertySeqFromXMLElement(DDS_BinaryPropertySeq* seq, QNXMLElement* element)
{
    // Mirrors the text version with the binary item reader and its own finaliser, so both
    // sequences follow the same rules on foreign tags, growth and failure.
    return propertySeqFromXMLElement<DDS_BinaryPropertySeq, DDS_BinaryProperty_t>(
        seq, element, binaryPropertySetMaximum, DDS_BinaryPropertySeq_clear, DDS_BinaryPropertySeq_append,
        BinaryPropertyInitialize, binaryPropertyItemFinalize, BinaryPropertyFromXMlElement);
}

QN_INT32 ParseHexQosDataXMLElement(QNXMLElement* value, DDS_CharSeq* data)
{
    const char* countText = QNXMLAttr(value, "sequenceMaxLength");
    // The leading digit is demanded because strtoull would also accept blanks and a sign, and
    // would turn -1 into a huge count.
    if (countText == NULL || countText[0] < '0' || countText[0] > '9') {
        return -1;
    }
    char* end = NULL;
    const unsigned long long count = strtoull(countText, &end, 10);
    // Rejects trailing characters such as in 12x, and counts beyond the 32-bit sequence length. An
    // overflow in strtoull yields its maximum, which this limit catches as well.
    if (*end != '\0' || count > 0xffffffffull) {
        return -1;
    }
    // The items must be there before the data is sized for them.
    QNXMLElement* item = value->child;
    // A count larger than the list stops at the first missing item, so a huge number in the
    // attribute never leads to an allocation. Items beyond the count are not read.
    for (unsigned long long i = 0; i < count; ++i, item = item->ordered) {
        if (!named(item, "element")) {
            return -1;
        }
    }
    // Length and capacity both become the count. A count of 0 passes the loop above untouched and
    // empties the data.
    if (!DDS_CharSeq_ensure_length(data, (DDS_ULong)count, (DDS_ULong)count)) {
        return -1;
    }
    item = value->child;
    for (DDS_ULong i = 0; i < (DDS_ULong)count; ++i, item = item->ordered) {
        // A bad byte ends the second pass with the data already resized and partly filled, so the
        // contents are of no use after -1.
        if (!byteFromText(QNXMLText(item), &data->_contiguousBuffer[i])) {
            return -1;
        }
    }
    return 0;
}

/* --------------------------------------------------------- policy readers */

QN_INT32 DurabilityQosPolicyFromXMLElement(DDS_DurabilityQosPolicy* p, QNXMLElement* e)
{
    // The policy readers share one pattern: a table of accepted children whose read functions
    // write into the record. A child that is absent leaves its field untouched, so what a profile
    // does not mention keeps its default or base value.
    return readChildren(e, {rule("kind", CHECK_SINGLE, enumField(&p->kind, DurabilityQosPolicyKindFromString))});
}

QN_INT32 DurabilityServiceQosPolicyFromXMLElement(DDS_DurabilityServiceQosPolicy* p, QNXMLElement* e)
{
    // The delay has no check in the table because the duration reader refuses repetition itself;
    // the numbers must be single leaves.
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
    // The kind and the lease are independent: giving one of them keeps the other as it stands in
    // the record.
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
    // All five limits accept LENGTH_UNLIMITED. How they relate to one another is not tested here
    // but in the consistency check that closes the entity element.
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
    // Read as a count, so the word LENGTH_UNLIMITED is accepted and gives -1; the writers use the
    // matching countLeaf for this field.
    return readChildren(e, {rule("value", CHECK_SINGLE_LEAF, countField(&p->value))});
}

QN_INT32 LifespanQosPolicyFromXMLElement(DDS_LifespanQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {rule("duration", CHECK_NONE, durationField(&p->duration))});
}

QN_INT32 UserDataQosPolicyFromXMLElement(DDS_UserDataQosPolicy* p, QNXMLElement* e)
{
    // User, topic and group data go through one shared reader, so the two notations and their
    // limits are the same in all three.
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
    // Also used for the receive, destination and relay address members of the entity records,
    // which all expect an inner addresses element around the list.
    return readChildren(e, {rule("addresses", CHECK_SINGLE, stringSeqField(&p->addresses))});
}

QN_INT32 PartitionQosPolicyFromXMLElement(DDS_PartitionQosPolicy* p, QNXMLElement* e)
{
    // The list replaces the partitions already in the record, since the string reader clears its
    // sequence first.
    return readChildren(e, {rule("name", CHECK_SINGLE, stringSeqField(&p->name))});
}

QN_INT32 PropertyQosPolicyFromXMLElement(DDS_PropertyQosPolicy* p, QNXMLElement* e)
{
    // Both lists append to what is there. With a base profile the inherited properties therefore
    // come first and those of the element follow.
    return readChildren(e, {
                               rule("value", CHECK_SINGLE, policy(&p->value, PropertySeqFromXMLElement)),
                               rule("binary_value", CHECK_SINGLE, policy(&p->binary_value, BinaryPropertySeqFromXMLElement)),
                           });
}

QN_INT32 QualityEvaluationQosPolicyFromXMLElement(DDS_QualityEvaluationQosPolicy* p, QNXMLElement* e)
{
    // The sample counts and the batch number are plain integers here, so LENGTH_UNLIMITED is not
    // understood for them.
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
    // The three size limits accept LENGTH_UNLIMITED, and the two time fields are full duration
    // elements with sec and nanosec.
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
    // The nested protocol block has its own table, applied through the policy adapter; a failure
    // inside it is logged for each element on the way out.
    return readChildren(e, {
                               rule("push_on_write", CHECK_SINGLE_LEAF, boolField(&p->push_on_write)),
                               rule("rtps_reliable_writer", CHECK_SINGLE,
                                    policy(&p->rtps_reliable_writer, RtpsReliableWriterProtocolFromXMLElement)),
                           });
}

QN_INT32 RtpsReliableWriterProtocolFromXMLElement(DDS_RtpsReliableWriterProtocol* p, QNXMLElement* e)
{
    // The periods are checked for repetition twice, in the table and in the duration reader; the
    // table refuses first.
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
    // The replacement kind is taken by name, like the other enumerators, with or without its
    // prefix.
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
    // The first three masks are unsigned and take LENGTH_UNLIMITED as all bits set; maskLeaf
    // writes that word back for them. The distributed mask is a signed count, where the same word
    // gives -1, which is the same bit pattern.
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
    // Without warnRepeated and without a check, the first profile_paths element is the one that is
    // read.
    return readChildren(e, {rule("profile_paths", CHECK_NONE, stringSeqField(&p->profile_paths))});
}

QN_INT32 ReceiverThreadConfigQosPolicyFromXMLElement(DDS_ReceiverThreadConfigQosPolicy* p, QNXMLElement* e)
{
    return readChildren(e, {
                               rule("kind", CHECK_SINGLE_LEAF, enumField(&p->kind, ReceiverThreadKindFromString)),
                               rule("receive_buffer_length", CHECK_SINGLE_LEAF,
                                    [p](QNXMLElement* c) {
                                        // Starts from the current value, so a text that fails at a
                                        // bad character writes the old length back.
                                        QN_INT32 v = p->receive_buffer_length;
                                        const QN_INT32 rc = QNStringToInt32(QNXMLText(c), &v);
                                        p->receive_buffer_length = v;
                                        // A negative length can only come from a number of
                                        // 0x80000000 or more, because signs are not accepted. It
                                        // is refused, while 0 is allowed. The field has been
                                        // written by then, so the record is not usable after this
                                        // failure.
                                        return rc != 0 || v < 0 ? -1 : 0;
                                    }),
                               rule("use_select", CHECK_SINGLE_LEAF, boolField(&p->use_select)),
                           });
}

QN_INT32 ThreadCoreAffinityQosPolicyFromXMLElement(DDS_ThreadCoreAffinityQosPolicy* p, QNXMLElement* e)
{
    // The single masks accept LENGTH_UNLIMITED for all cores. The TCP masks form a list of plain
    // numbers, and reading it replaces the former list.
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
    // Both are durations, so a repetition is refused by their reader and a missing part keeps its
    // former value.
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
    // The kind is marked quiet because its parser has already logged. The relay addresses are a
    // whole address policy, so the list sits one level deeper, in an addresses element.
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
    // A template because the records are unrelated types that merely share member names; a record
    // lacking one of these members fails to compile. The rules point into q and are meant to be
    // used while it exists.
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
    // Builds on the common rules. The order of rules has no effect on reading, since readChildren
    // looks each child up by name.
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
    // The reader's own policies are added to the shared ones, so one table covers the whole
    // element.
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
    // The last argument turns on warnings for repeated policies: the first element of a name is
    // read, the later ones are reported.
    if (readChildren(e, rules, true) != 0) {
        return -1;
    }
    // Runs after all children, on the complete record including defaults and inherited values. A
    // combination can thus fail although each policy was read without error, and the record stays
    // filled in that case.
    return logicCheck(e, DataReaderQosConsistent(q) != 0, "line[%u] logic error in <datareader_qos> (%s).");
}

QN_INT32 DataWriterQosFromXMLElement(DDS_DataWriterQos* q, QNXMLElement* e)
{
    // Starts from the larger shared set, because a writer record also carries durability service,
    // transport priority and lifespan.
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
    // A failed child ends the reading before the consistency check, which would otherwise judge a
    // half-filled record.
    if (readChildren(e, rules, true) != 0) {
        return -1;
    }
    return logicCheck(e, DataWriterQosConsistent(q, NULL) != 0, "line[%u] logic error in <datawriter_qos> (%s).");
}

QN_INT32 TopicQosFromXMLElement(DDS_TopicQos* q, QNXMLElement* e)
{
    std::vector<Rule> rules = topicPolicyRules(q);
    // Topics add just their data policy to the rules shared with writers.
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
    // Group-level records have few policies in common with the others, so the table is written out
    // in place.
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
    // The same as the publisher's table without the asynchronous part.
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
    // The address policies all use one reader and differ in the member they fill. The last four
    // entries refuse a repetition, whereas for the ones before them it draws a warning.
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
    // The DMA size is a leaf directly below the entity element and not inside a policy; it takes
    // LENGTH_UNLIMITED as the largest unsigned value.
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
    // The allocator takes an unsigned size, so a longer name has to be refused before the cast.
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
    // Uses the non-throwing form so that a lack of memory shows up as null, which the callers
    // test. Maps come from new and go through deleteMap; records and names come from QNMalloc and
    // go through QNDealloc. The two must not be mixed.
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

// Generates the traits that let one template serve all kinds. The map accessor has two forms: for
// a mutable profile it returns a reference to the member, so that cleanKind can set it to null,
// and for a const profile it returns the pointer.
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

// The fourth argument is the element name used when a profile is written and has to match the
// names QosProfileFromXMLElement compares with.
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
    // A plain overload, preferred over the template of the same name further down. There is no
    // kindInit for the participant record, so the template could not serve it.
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
    // The remaining kinds have initialisers whose outcome is not reported, so they count as
    // successful.
    kindInit(q);
    return true;
}

// These overloads let templates choose the assign function by record type. The target comes first,
// and a zero result means that the copy failed.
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

// Releases what a record holds, not the record's own memory; deleteRecord follows it with the
// deallocation.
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

// Joins the generic profile code to the entity readers: the record type selects the reader, which
// returns a negative number on failure.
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
    // When the defaults cannot be set up, just the raw memory is given back, without a destroy
    // call on a record that never became valid.
    if (q != NULL && !kindInitChecked(q)) {
        QNDealloc(NULL, q);
        return NULL;
    }
    return q;
}

template <class R>
void deleteRecord(R* q)
{
    // The order matters: the contents are released while the record's memory is still there.
    kindDestroy(q);
    QNDealloc(NULL, q);
}

// Releases every key and record of a map and empties it.
template <class R>
void releaseEntries(typename Kind<R>::Map* map)
{
    for (typename Kind<R>::Map::iterator it = map->begin(); it != map->end(); ++it) {
        // Keys are private copies made by copyName, so the map's owner has to free them along with
        // the records. The cast removes the const that the key type adds.
        QNDealloc(NULL, const_cast<char*>(it->first));
        deleteRecord(it->second);
    }
    // Drops the entries, whose pointers are all dangling by now, so nothing may look into the map
    // between the loop and this call.
    map->clear();
}

template <class R>
void cleanKind(QosProfile* p)
{
    // A reference to the profile's own member, so the null stored below lands in the profile. A
    // second clean-up then finds nothing to do.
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
    // The typed null pointers serve as type tags and are never dereferenced: callers take the
    // record type from the argument. This sequence also sets the order in which the kinds appear
    // in a written profile.
    QN_INT32 rc = f(static_cast<DDS_DomainParticipantFactoryQos*>(NULL));
    if (rc == 0) {
        rc = f(static_cast<DDS_DomainParticipantQos*>(NULL));
    }
    if (rc == 0) {
        rc = f(static_cast<DDS_TopicQos*>(NULL));
    }
    if (rc == 0) {
        rc = f(static_cast<DDS_PublisherQos*>(NULL));
    }
    if (rc == 0) {
        rc = f(static_cast<DDS_SubscriberQos*>(NULL));
    }
    if (rc == 0) {
        rc = f(static_cast<DDS_DataWriterQos*>(NULL));
    }
    if (rc == 0) {
        rc = f(static_cast<DDS_DataReaderQos*>(NULL));
    }
    return rc;
}

// The messages of the profile copy, by kind.
template <class R>
const char* copyAssignMessage();
template <class R>
const char* copyInsertMessage();
// One pair of texts per kind. Both are logged through a plain string format, so they may contain
// any characters.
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
    // A profile whose maps are gone has nothing to copy, which is not an error. Equal maps are
    // left alone, because the replacement below would free the very record being copied.
    if (from == NULL || to == NULL || from == to) {
        return 0;
    }
    for (typename Kind<R>::Map::iterator it = from->begin(); it != from->end(); ++it) {
        // Name and record are completed before the target map is touched, so a failed copy does
        // not remove the entry it was going to replace.
        char* name = copyName(it->first);
        R* record = newRecord<R>();
        if (name == NULL || record == NULL || !kindAssign(record, it->second)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "%s", copyAssignMessage<R>());
            // Either allocation may have failed here, so the name can be null; the record needs
            // its test because deleteRecord would work on its contents.
            QNDealloc(NULL, name);
            if (record != NULL) {
                deleteRecord(record);
            }
            return -2;
        }
        typename Kind<R>::Map::iterator old = to->find(name);
        // The old entry goes completely, key included. An insert would keep the existing entry and
        // refuse the new one.
        if (old != to->end()) {
            QNDealloc(NULL, const_cast<char*>(old->first));
            deleteRecord(old->second);
            to->erase(old);
        }
        // From here on the map owns both the name and the record; if the insert is refused they
        // still belong to this function and are released.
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
    // Null is accepted so that error paths can pass on whatever QosProfileNew returned.
    if (p != NULL) {
        QosProfileCleanUp(p);
        QNDealloc(NULL, p);
    }
}

void deleteLibrary(QosLibrary* l)
{
    // QosLibraryCleanUp deletes the map with the profiles in it, and then the library's own memory
    // goes. A library that was cleaned before can still be passed here.
    if (l != NULL) {
        QosLibraryCleanUp(l);
        QNDealloc(NULL, l);
    }
}

// The part [first, last] of text equals name.
bool partEquals(const char* text, QN_INT32 first, QN_INT32 last, const char* name)
{
    // The bounds are inclusive, hence the plus one. Comparing lengths first keeps a name from
    // matching a longer one that merely begins with it, such as lib and library.
    const size_t n = (size_t)(last - first + 1);
    return name != NULL && strlen(name) == n && strncmp(text + first, name, n) == 0;
}

// The last separator "::" that starts before end (exclusive) and after the
// first character; -1 when there is none.
QN_INT32 lastSeparator(const char* text, QN_INT32 end)
{
    // Both colons must lie before end, so the search starts two characters back. In A::B::c, which
    // has seven characters, end 7 finds the separator at 4, and end 4 then finds the one at 1.
    // Index 0 is not tried, so a leading separator is not seen.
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
    // Names of up to 255 characters use the stack buffer, and longer ones are copied to the heap
    // for the duration of the search.
    char* key = length < sizeof(stackName) ? stackName : static_cast<char*>(QNMalloc(NULL, (unsigned)(length + 1)));
    if (key == NULL) {
        // A lack of memory looks like a name that is not there; the callers report it as unknown.
        return map->end();
    }
    memcpy(key, name, length);
    key[length] = '\0';
    typename Map::iterator it = map->find(key);
    // The iterator refers to the map's own entry and not to the temporary key, so the key can be
    // released before returning.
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
    // The repository is raw memory whose map pointer is set here; until then nothing may be
    // cleaned up through it, so the failure path frees the memory directly.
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
    // Empties the repository but keeps its map, so it can be filled again afterwards. The
    // corresponding functions for libraries and profiles delete their maps instead.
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
    // The entries must go before the map, since deleting the map would not free the keys and
    // libraries it points to.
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
    // Same scheme as for the repository: either a library with an empty map results, or null with
    // nothing left allocated.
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
    // A null map is the mark of a library already cleaned, which makes repeated calls harmless.
    if (self == NULL || self->m_qosProfiles == NULL) {
        return;
    }
    for (QosProfileMapIterator it = self->m_qosProfiles->begin(); it != self->m_qosProfiles->end(); ++it) {
        QNDealloc(NULL, const_cast<char*>(it->first));
        deleteProfile(it->second);
    }
    self->m_qosProfiles->clear();
    deleteMap(self->m_qosProfiles);
    // After this the library cannot take profiles any more; what remains is to release it with
    // deleteLibrary.
    self->m_qosProfiles = NULL;
}

QosProfile* QosProfileNew(void)
{
    QosProfile* p = static_cast<QosProfile*>(QNMalloc(NULL, sizeof(QosProfile)));
    if (p == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "malloc for QosProfile failed.");
        return NULL;
    }
    // Zeroed first so that a profile whose maps were created only in part can go through
    // deleteProfile: cleanKind skips the null ones.
    memset(static_cast<void*>(p), 0, sizeof(*p));
    p->m_factoryQosProfiles = newMap<FactoryQosProfileMap>();
    p->m_participantQosProfiles = newMap<ParticipantQosProfileMap>();
    p->m_topicQosProfiles = newMap<TopicQosProfileMap>();
    p->m_publisherQosProfiles = newMap<PublisherQosProfileMap>();
    p->m_subscriberQosProfiles = newMap<SubscriberQosProfileMap>();
    p->m_datareaderQosProfiles = newMap<DataReaderQosProfileMap>();
    p->m_datawriterQosProfiles = newMap<DataWriterQosProfileMap>();
    // The maps are created without testing each in turn, and one test covers the seven. The rest
    // of the code can then rely on a new profile having every map.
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
    // The lambda's argument is used for its type alone. Returning 0 keeps the walk going through
    // all kinds.
    forEachKind([self](auto* kind) {
        cleanKind<std::remove_pointer_t<decltype(kind)>>(self);
        return 0;
    });
}

// Merges src into dst: records of equal name are replaced and the others in dst stay.
// QosProfileFromXMLElement uses this to lay a base over the copy of an earlier version.
QN_INT32 QosProfileCopy(QosProfile* dst, const QosProfile* src)
{
    if (dst == NULL || src == NULL) {
        return -1;
    }
    // Copying a profile onto itself is a success without work.
    if (dst == src) {
        return 0;
    }
    const QN_INT32 rc =
        forEachKind([dst, src](auto* kind) { return copyKind<std::remove_pointer_t<decltype(kind)>>(dst, src); });
    if (rc != 0) {
        // After a failure dst holds no records and has lost its maps, so the caller may release it
        // but not go on using it.
        QosProfileCleanUp(dst);
    }
    return rc;
}

QN_INT32 QosLibraryCopy(QosLibrary* dst, const QosLibrary* src)
{
    if (dst == NULL || src == NULL || dst->m_qosProfiles == NULL || src->m_qosProfiles == NULL) {
        return -1;
    }
    // Meant for a target without profiles of the same names: an equal name is refused with -3, not
    // replaced. Profiles copied before a failure stay in dst, and the caller has to clean them up.
    for (QosProfileMapIterator it = src->m_qosProfiles->begin(); it != src->m_qosProfiles->end(); ++it) {
        char* name = copyName(it->first);
        QosProfile* profile = QosProfileNew();
        if (name == NULL || profile == NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "QosProfileNew failed.");
            QNDealloc(NULL, name);
            // Whichever of the two was created is released here; the other is null.
            deleteProfile(profile);
            return -1;
        }
        // Each profile is copied in depth into a new one, so later changes to the copy cannot
        // reach the source library.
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
    // Names and values alternate in the array, which ends with a null name, hence the step of 2.
    // If an attribute occurs twice, the first one counts.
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
    // An element without a name gets default, the same name getQos looks for when it is given
    // none. The base name is not set when the attribute is missing, so the caller must preset it
    // to null.
    if (!haveName) {
        *name = "default";
    }
    return 0;
}

// Cuts a name at its separators into pairs of first and last index, filled from the right; pairs
// without a part keep -1. With four places Lib::Prof gives 0, 2, 5, 8 and Prof alone gives -1, -1,
// 0, 3.
QN_INT32 QosLibraryBaseNameSplit(const char* baseName, QN_INT32* splitIdx, QN_INT32 idxSize)
{
    const QN_INT32 len = baseName != NULL ? (QN_INT32)strlen(baseName) : 0;
    // A name that is empty or ends in a separator has no last part and is refused before the
    // output is touched.
    if (len == 0 || strcmp(baseName, "::") == 0 || (len >= 2 && baseName[len - 2] == ':' && baseName[len - 1] == ':')) {
        return -1;
    }
    const QN_INT32 pairs = idxSize / 2;
    for (QN_INT32 i = 0; i < idxSize; ++i) {
        splitIdx[i] = -1;
    }
    QN_INT32 end = len;  // exclusive end of the part being cut off
    for (QN_INT32 pair = pairs - 1; pair >= 0; --pair) {
        // The first pair takes all that remains without looking for another separator: with four
        // places A::B::C gives 0, 3, 6, 6, so A::B is the first part.
        const QN_INT32 sep = pair > 0 ? lastSeparator(baseName, end) : -1;
        splitIdx[2 * pair] = sep >= 0 ? sep + 2 : 0;
        // The last index is inclusive, so the length of a part is last minus first plus one, as
        // the callers compute it.
        splitIdx[2 * pair + 1] = end - 1;
        if (sep < 0) {
            break;
        }
        // The next search ends where the separator begins, which keeps its colons out of the part
        // to the left.
        end = sep;
    }
    return 0;
}

// Gives the positions of the separators, not of the parts. For A::B::c the library separator is at
// 1 and the profile separator at 4; for B::c they are -1 and 1; for c both are -1.
QN_INT32 QosLibrarySplitBaseName(const char* baseName, QN_INT32* libIdx, QN_INT32* profileIdx)
{
    *libIdx = -1;
    *profileIdx = -1;
    const QN_INT32 len = baseName != NULL ? (QN_INT32)strlen(baseName) : 0;
    // The shortest name with a usable separator is a::b with four characters, so anything shorter
    // is a plain name.
    if (len <= 3) {
        return 0;
    }
    *profileIdx = lastSeparator(baseName, len);
    // A library part can exist only to the left of a profile part, so without the first separator
    // found there is nothing more to look for.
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
    // The base name of a QoS element has up to three parts, library, profile and QoS, and missing
    // ones refer to the element's own library and profile.
    QosLibrarySplitBaseName(baseName, &libEnd, &profileEnd);
    *profileNameEndIdx = profileEnd >= 0 ? profileEnd + 2 : 0;
    QosLibrary* library = parentQosLibrary;
    // A name equal to the library being read resolves to the object passed in and not to the
    // registered one: the library may not be registered yet, and if it is, the reading works on a
    // copy that already holds newer profiles.
    if (libEnd >= 0 && !partEquals(baseName, 0, libEnd - 1, parentLibName)) {
        QosLibraryMapIterator it = findIn(repo->m_qosLibrarys, baseName, (size_t)libEnd);
        if (it == repo->m_qosLibrarys->end()) {
            return NULL;
        }
        library = it->second;
    }
    // Without a profile part the base is another QoS of the same profile, so the profile being
    // read is the answer.
    if (profileEnd < 0) {
        return self;
    }
    const QN_INT32 profileStart = libEnd >= 0 ? libEnd + 2 : 0;
    // Naming one's own profile in full means the same as leaving it out. It has to be caught here
    // because the profile is not stored in its library until its reading has finished.
    if (library == parentQosLibrary && partEquals(baseName, profileStart, profileEnd - 1, selfName)) {
        return self;
    }
    if (library == NULL || library->m_qosProfiles == NULL) {
        return NULL;
    }
    // For A::B::c the profile part starts at 3 and its separator is at 4, giving a length of 1.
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
    // The base profile does not exist. The format takes the base name and then the tag.
    const char* noBase;
    // Says whether the format begins with a line number. A flag that does not fit its text would
    // shift the arguments, so flag and text have to be changed together.
    bool noBaseLine;
    // Copying the base record into the target failed.
    const char* assign;
    bool assignLine;
    // The element's own children could not be read.
    const char* read;
    bool readLine;
    const char* profileRead;  // at the profile level, with the profile's line
    // Takes only the tag of the profile element, not a line.
    const char* profileInsert;
};

template <class R>
const QosMessages& messages();

// Each specialisation keeps its table in a function-local static, so the reference returned stays
// valid for the whole run.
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
    // The format is chosen at run time, so the compiler cannot match it against the arguments;
    // withLine must say truthfully whether it starts with a line number.
    if (withLine) {
        QOS_LOG(kUnit, QNLOG_ERROR, format, lineOf(e), e->name);
    } else {
        QOS_LOG(kUnit, QNLOG_ERROR, format, e->name);
    }
}

// As logElement, with one more text between the line and the tag.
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
    // The copy belongs to the caller, which either hands it to a map as a key or frees it.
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
    // The name and base pointers lead into the element's attributes, so they are good as long as
    // the tree exists; what is returned is a copy of the name.
    if (QosProfileAttributes(e, &name, &baseName) != 0) {
        return NULL;
    }
    typename Kind<R>::Map* map = Kind<R>::map(profile);
    typename Kind<R>::Map::iterator registered = map->find(name);
    // A record of this name already in the profile is updated in place, so children that the new
    // element leaves out keep their earlier values. The profile is itself a private copy while a
    // document is read, so a failure does not reach registered data.
    R* target = registered != map->end() ? registered->second : self;
    // The base comes before the children because assigning it overwrites the whole record; in the
    // opposite order the element's own settings would be lost.
    if (baseName != NULL) {
        QN_INT32 qosStart = 0;
        // Also gives the offset at which the QoS part of the base name begins: 6 for A::B::c, 0
        // for a plain name.
        QosProfile* baseProfile = QosProfileGetBaseProfile(repo, baseName, libName, lib, profileName, profile, &qosStart);
        typename Kind<R>::Map* baseMap = baseProfile != NULL ? Kind<R>::map(baseProfile) : NULL;
        if (baseMap == NULL) {
            logElementWith(m.noBase, m.noBaseLine, e, baseName);
            return NULL;
        }
        // The base must already be known, so within one document it has to stand before the
        // element that refers to it.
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
    // Overlays the element on the defaults, the base or the earlier record, and ends with the
    // consistency check on the combined result.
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
    // A fresh record is made even when one of this name is registered, because the name is not
    // known until the attributes have been read. It is thrown away below if it was not needed.
    R* record = newRecord<R>();
    if (record == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, Kind<R>::allocMessage(), 0u);
        return false;
    }
    char* name = qosProfileFromXMLElement(repo, libName, lib, profileName, profile, record, child);
    // Null stands for any failure in the element. The messages above this one name the QoS
    // element; this one adds the enclosing profile and its line.
    if (name == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, m.profileRead, lineOf(profileElement), profileElement->name);
        deleteRecord(record);
        return false;
    }
    typename Kind<R>::Map* map = Kind<R>::map(profile);
    // Finding the name now means that it was there before the reading, since nothing in between
    // inserts; the fresh record was then never the target.
    if (map->find(name) != map->end()) {
        // The registered record was read in place.
        QNDealloc(NULL, name);
        deleteRecord(record);
        return true;
    }
    // The map takes over the name and the record. On refusal both are still owned here and
    // released.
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
    // The entry keeps its present key, so the caller has to free its own copy of the name. The new
    // record is in place before the old one is deleted, so the entry never points to freed memory.
    // The unnamed first parameter is there to deduce the map type.
    T* old = it->second;
    it->second = record;
    deleteOld(old);
}

}  // namespace

// Public, non-template entry points to the reader above. They return a copied name that the caller
// has to release, and the self record is filled only if the profile has no record of that name
// yet.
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
    // Nothing has been put into self yet, so this exit needs no clean-up.
    if (QosProfileAttributes(element, &name, &baseName) != 0) {
        return NULL;
    }
    // A registered profile of this name is read through a copy in self,
    // which the caller puts in its place once the read has succeeded.
    QosProfileMapIterator registered = parentQosLibrary->m_qosProfiles->find(name);
    // Remembered so that a base naming this same profile can be recognised below, although the
    // work is done on a copy.
    const QosProfile* original = NULL;
    if (registered != parentQosLibrary->m_qosProfiles->end()) {
        original = registered->second;
        // QosProfileCopy has already emptied self when it fails, so it is enough to return.
        if (QosProfileCopy(self, original) != 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "copy from base profile(%s) failed, error in <%s>.", name, element->name);
            return NULL;
        }
    }
    QosProfile* target = self;
    if (baseName != NULL) {
        QN_INT32 idx[4];
        // Four places for two parts, library and profile. A base name of a profile has no QoS
        // part, unlike that of a QoS element.
        if (QosLibraryBaseNameSplit(baseName, idx, 4) != 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] split baseName (%s) failed in tag(%s).", lineOf(element), baseName,
                    element->name);
            QosProfileCleanUp(target);
            return NULL;
        }
        QosLibrary* baseLibrary = parentQosLibrary;
        // A missing library part, or one naming the library being read, stays with the library
        // object passed in, which holds the profiles read earlier from this document.
        if (idx[0] >= 0 && !partEquals(baseName, idx[0], idx[1], parentLibName)) {
            // Last minus first plus one, because the split gives inclusive bounds.
            QosLibraryMapIterator it = findIn(repo->m_qosLibrarys, baseName + idx[0], (size_t)(idx[1] - idx[0] + 1));
            if (it == repo->m_qosLibrarys->end()) {
                // A separate string is needed just for the message, as the library part is not
                // terminated inside the base name.
                const std::string part(baseName + idx[0], (size_t)(idx[1] - idx[0] + 1));
                QOS_LOG(kUnit, QNLOG_ERROR, "line[%u] unknown base libraray(%s), error in <%s>.", lineOf(element),
                        part.c_str(), element->name);
                // Cleaning deletes the maps of self, so after a null result the caller can only
                // delete that profile. Every failure after this point does the same.
                QosProfileCleanUp(target);
                return NULL;
            }
            baseLibrary = it->second;
        }
        // Found in the library as read so far, so a base profile has to precede the profiles built
        // on it.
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
    // Document order matters here, because a QoS element may name an earlier one of the same
    // profile as its base. It also lets several elements of one kind with different names be read.
    for (QNXMLElement* child = element->child; child != NULL; child = child->ordered) {
        bool ok = true;
        if (named(child, "participantfactory_qos")) {
            // The working copy is passed as the profile, so base names without a profile part
            // resolve to the state reached so far.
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
            // Leaves ok true, so an unknown element draws a warning and does not fail the profile.
            logUnknown(child, element);
        }
        if (!ok) {
            // One bad QoS element fails the entire profile; nothing of it is stored.
            QosProfileCleanUp(target);
            return NULL;
        }
    }
    // A copy of the name for use as a key, owned by the caller. It is made last, so earlier exits
    // have no key to free.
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
    // Takes over both name and profile whatever the outcome: they end up in the map or are
    // released here, so the caller must not touch them after a false result.
    QosProfileMapIterator it = lib->m_qosProfiles->find(name);
    if (it != lib->m_qosProfiles->end()) {
        replaceEntry(lib->m_qosProfiles, it, profile, deleteProfile);
        // The map keeps the key it has, so the new copy is not needed.
        QNDealloc(NULL, name);
        return true;
    }
    // The subscript form reports no result, hence the second lookup to see that the entry really
    // holds this profile; the insert form tells by the flag in its result.
    if (throughSubscript) {
        (*lib->m_qosProfiles)[name] = profile;
        it = lib->m_qosProfiles->find(name);
        if (it != lib->m_qosProfiles->end() && it->second == profile) {
            return true;
        }
    } else if (lib->m_qosProfiles->insert(QNMakePair(static_cast<const char*>(name), profile)).second) {
        return true;
    }
    // The element is null when a single profile is added by QosLibraryAddQosProfileFromXMLElement;
    // there is then no tag to name.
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
    // Copying the registered library first means that a second document with the same library name
    // adds to it: profiles it does not mention stay as they are.
    if (registered != repo->m_qosLibrarys->end() && QosLibraryCopy(self, registered->second) != 0) {
        QosLibraryCleanUp(self);
        return NULL;
    }
    for (QNXMLElement* child = element->child; child != NULL; child = child->ordered) {
        // Foreign children are skipped with a warning and the following profiles are still read.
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
        // Passes this library's name and the object under construction, so base names that refer
        // to it see the profiles already read in this run.
        char* profileName = QosProfileFromXMLElement(repo, name, self, profile, child);
        if (profileName == NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "QosProfileFromXMLElement failed, error in <%s>.", element->name);
            // A failed profile has been cleaned but still exists as memory, so it is deleted here;
            // then the whole library is given up.
            deleteProfile(profile);
            QosLibraryCleanUp(self);
            return NULL;
        }
        // Replaces a profile copied from the registered library, or one that appeared earlier in
        // this element, since an equal name overwrites.
        if (!storeProfile(self, profileName, profile, element, false)) {
            QosLibraryCleanUp(self);
            return NULL;
        }
    }
    char* key = copyKeyOrLog(name, element, "malloc for qos library keyName(%d) failed, error in <%s>.");
    if (key == NULL) {
        // Without a key the library cannot be registered, so its contents are released now and the
        // caller frees the rest.
        QosLibraryCleanUp(self);
    }
    return key;
}

QN_INT32 QosLibraryRepoAddQosFromXMLElement(QosLibraryRepo* self, QNXMLElement* element)
{
    // Distinguishes a foreign element, -2, from a lack of memory, -3, and from a library that
    // could not be taken over as read, -4.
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
        // The library may already have been cleaned by the reader; deleteLibrary copes with the
        // missing map.
        deleteLibrary(lib);
        return -4;
    }
    QosLibraryMapIterator it = self->m_qosLibrarys->find(name);
    // Found means that the name existed before this element, as the reader does not register
    // anything itself. The library read includes a copy of the old profiles, so the replacement
    // loses none of them.
    if (it != self->m_qosLibrarys->end()) {
        // The profiles read are kept all the same; the caller learns of the repeat.
        replaceEntry(self->m_qosLibrarys, it, lib, deleteLibrary);
        QOS_LOG(kUnit, QNLOG_ERROR, "duplicated qosLibrary <%s>.", name);
        QNDealloc(NULL, name);
        return -4;
    }
    // On success the repository owns the name and the library, and neither is used here again.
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
    // The library has to exist; unlike the document reader, this function does not create one.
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
    // Reading goes into a new profile and the library is changed only by the store step, so a
    // faulty element leaves an existing profile of that name as it was.
    char* name = QosProfileFromXMLElement(self, library_name, it->second, profile, qos_profile_xml_root);
    if (name == NULL) {
        deleteProfile(profile);
        return -1;
    }
    // Null for the element, since there is no library element to name in a message.
    return storeProfile(it->second, name, profile, NULL, true) ? 0 : -1;
}

QN_INT32 QosLibraryRepoAddQosDocument(QosLibraryRepo* self, QNXMLElement* root)
{
    // A document may consist of a single library without the enclosing root element.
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
    // A library that fails does not stop the others: with three libraries and a fault in the
    // second, the first and third are registered and the result is 1. A foreign child also counts
    // as a failure here.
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
    // Gives out the registered object itself, which stays owned by the library. The pointer is
    // good until the profile is replaced, removed or the repository is cleaned.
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
    // The QoS name is left out of this test on purpose, because null has a meaning there.
    if (self == NULL || library_name == NULL || profile_name == NULL || qos == NULL) {
        return -1;
    }
    // Matches the name that QosProfileAttributes gives to an element without one, so an unnamed
    // QoS is found by passing null.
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
    // A missing QoS name and a failed copy both give -3; an unknown library or profile gives -1.
    if (it == map->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "unknown qos qos_name(%s %s %s).", library_name, profile_name, qos_name);
        return -3;
    }
    // The caller receives the contents by assignment into its own record, so the registered one is
    // not handed out.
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
        // Names that match are added behind those already in the sequence, which is not cleared
        // first.
        if (QNString::match(pattern, it->first)) {
            DDS_String name = const_cast<DDS_String>(it->first);
            (void)DDS_StringSeq_append(names, &name);
        }
    }
}

}  // namespace

// Public entry points, one per kind; the type of the last argument selects the map that is
// searched.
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
    // The library is looked up by its exact name; the pattern applies to profile names alone.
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
    // Key and library are taken out of the entry first, because the iterator is no longer valid
    // after the erase. The memory is released once no entry points to it.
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
    // The same order as for libraries: save the pointers, erase the entry, then release. Pointers
    // to this profile handed out earlier are dangling afterwards.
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

/* ============================================================ writing */

namespace {

// The texts logged when an element of an entity writer cannot be created,
// by the element's path below the entity element.
struct CreateMessage {
    // Tag names from below the entity element down to the new one, joined by slashes; it has to
    // match the path built by logCreateFailed exactly.
    const char* path;
    // Logged as it stands, unless it contains a %d, which is replaced by the position.
    const char* text;
};

// Ends with a pair of null pointers, which stops the search, so new entries go before it. A path
// that is not listed still gets a general message.
const CreateMessage kReaderCreateMessages[] = {
    {"durability", "add durability failed"},
    {"durability/kind", "add kind in durability failed"},
    {"deadline", "add deadline failed"},
    {"deadline/period", "add period  failed"},
    {"deadline/period/sec", "add sec in period failed"},
    {"deadline/period/nanosec", "add nanosec in period failed"},
    {"latency_budget", "add latnecy_budget  failed"},
    {"latency_budget/duration", "add duration in latnecy_budget  failed"},
    {"latency_budget/duration/sec", "add sec in duration  failed"},
    {"latency_budget/duration/nanosec", "add nanosec in duration  failed"},
    {"liveliness", "add liveliness   failed"},
    {"liveliness/kind", "add kind in liveliness  failed"},
    {"liveliness/lease_duration", "add lease_duration in liveliness  failed"},
    {"liveliness/lease_duration/sec", "add sec in lease_duration  failed"},
    {"liveliness/lease_duration/nanosec", "add nanosec in lease_duration  failed"},
    {"reliability", "add reliability failed"},
    {"reliability/kind", "add kind in reliability  failed"},
    {"reliability/max_blocking_time", "add max_blocking_time in reliability  failed"},
    {"reliability/max_blocking_time/sec", "add sec in max_blocking_time failed"},
    {"reliability/max_blocking_time/nanosec", "add nanosec in max_blocking_time failed"},
    {"destination_order", "add destination   failed"},
    {"destination_order/kind", "add kind in destination_order failed"},
    {"history", "add history failed"},
    {"history/kind", "add kind in history failed"},
    {"history/depth", "add depth in history failed"},
    {"resource_limits", "add resource_limits failed"},
    {"resource_limits/max_samples", "add max_samples in resource_limits failed"},
    {"resource_limits/max_instances", "add max_instances in resource_limits failed"},
    {"resource_limits/max_samples_per_instance", "add max_samples_per_instance in resouce_limits failed"},
    {"resource_limits/initial_samples", "add initiaal_samples in resouce_limits failed"},
    {"resource_limits/max_prealloc_sample_size", "add max_prealloc_sample_size in resouce_limits failed"},
    {"user_data", "add user_data failed"},
    {"user_data/value", "add value in user_data failed"},
    {"ownership", "add ownership failed"},
    {"ownership/kind", "add kind in ownership failed"},
    {"time_based_filter", "add mtime_based_filter failed"},
    {"time_based_filter/minimum_separation", "add minimum_separation in tiem_based_filter failed"},
    {"time_based_filter/minimum_separation/sec", "add sec in minimum_separation failed"},
    {"time_based_filter/minimum_separation/nanosec", "add nanosec in minimum_separation failed"},
    {"reader_data_lifecycle", "add reader_data_lifecycle failed"},
    {"reader_data_lifecycle/autopurge_nowriter_samples_delay", "add autopurge_nowriter_samples_delay in reader_data_lifecycle failed"},
    {"reader_data_lifecycle/autopurge_disposed_samples_delay", "add autopurge_disposed_samples_delay in reader_data_lifecycle failed"},
    {"reader_data_lifecycle/purge_instance_with_not_read_samples", "add purge_instance_with_not_read_samples in reader_data_lifecycle failed"},
    {"reader_data_lifecycle/autopurge_nowriter_samples_delay/sec", "add sec in autopurge_nowriter_samples_delay failed"},
    {"reader_data_lifecycle/autopurge_nowriter_samples_delay/nanosec", "add nanosec in autopurge_nowriter_samples_delay failed"},
    {"reader_data_lifecycle/autopurge_disposed_samples_delay/sec", "add sec in autopurge_disposed_samples_delay failed"},
    {"reader_data_lifecycle/autopurge_disposed_samples_delay/nanosec", "add nanosec in autopurge_disposed_samples_delay failed"},
    {"type_compatibility", "add type_compatibility failed"},
    {"type_compatibility/kind", "add kind in type_compatibility failed"},
    {"receive_addresses", "add receive_addresses failed"},
    {"receive_addresses/addresses", "add addresses in receive_addresses failed"},
    {NULL, NULL},
};

const CreateMessage kTopicCreateMessages[] = {
    {"topic_data", "add topic_data failed"},
    {"topic_data/value", "add value in topic_data failed"},
    {"durability/kind", "add kind in durability failed"},
    {"durability_service", "add durability_service failed"},
    {"durability_service/service_cleanup_delay", "add service_cleanup_delay failed"},
    {"durability_service/service_cleanup_delay/sec", "add sec in secvice_cleanup_delay failed"},
    {"durability_service/service_cleanup_delay/nanosec", "add nanosec in secvice_cleanup_delay failed"},
    {"durability_service/history_kind", "add history_kind in durability_service failed"},
    {"durability_service/history_depth", "add history-depth in durability_service failed"},
    {"durability_service/max_samples", "add max_samples in durability_service failed"},
    {"durability_service/max_instances", "add max_instances in durability_service failed"},
    {"durability_service/max_samples_per_instance", "add max_samples_per_instance in durability_service failed"},
    {"deadline", "add deadline failed"},
    {"deadline/period", "add period in dealine failed"},
    {"deadline/period/sec", " add sec in period failed"},
    {"deadline/period/nanosec", " add nanosec in period failed"},
    {"latency_budget", "create latency_budget failed"},
    {"latency_budget/duration", "create duration in latency_budget failed"},
    {"latency_budget/duration/sec", "add sec in duration failed"},
    {"latency_budget/duration/nanosec", "add nanosec in duration failed"},
    {"liveliness", "add liveliness  failed"},
    {"liveliness/kind", "add kind in liveliness  failed"},
    {"liveliness/lease_duration", "add lease_duration in liveliness  failed"},
    {"liveliness/lease_duration/sec", "add sec in lease_duration  failed"},
    {"liveliness/lease_duration/nanosec", "add nanosec in lease_duration  failed"},
    {"reliability", "add reliability failed"},
    {"reliability/kind", "add kindin reliability  failed"},
    {"reliability/max_blocking_time", "add max_blocking_time in reliability  failed"},
    {"reliability/max_blocking_time/sec", "add sec in max_blocking_time failed"},
    {"reliability/max_blocking_time/nanosec", "add nanosec in max_blocking_time failed"},
    {"destination_order", "add destination   failed"},
    {"destination_order/kind", "add kind in destination_order failed"},
    {"history", "add history failed"},
    {"history/kind", "add kind in history failed"},
    {"history/depth", "add depth in history failed"},
    {"resource_limits", "add resource_limits failed"},
    {"resource_limits/max_samples", "add max_samples in resource_limits failed"},
    {"resource_limits/max_instances", "add max_instances in resource_limits failed"},
    {"resource_limits/max_samples_per_instance", "add max_samples_per_instance in resouce_limits failed"},
    {"resource_limits/initial_samples", "add initiaal_samples in resouce_limits failed"},
    {"resource_limits/max_prealloc_sample_size", "add max_prealloc_sample_size in resouce_limits failed"},
    {"transport_priority", "add transport_priority failed"},
    {"transport_priority/value", "add value in transport_priority failed"},
    {"lifespan", "add lifespan failed"},
    {"lifespan/duration", "add duration inlifespan failed"},
    {"lifespan/duration/sec", "add sec in lifespan failed"},
    {"lifespan/duration/nanosec", "add nanosec in duration  failed"},
    {"ownership", "add ownership failed"},
    {"ownership/kind", "add kind in ownership failed"},
    {NULL, NULL},
};

// The one table with a position placeholder, in the text for the address items; logCreateFailed
// treats such a text as a format.
const CreateMessage kWriterCreateMessages[] = {
    {"durability", "creating durability fail"},
    {"durability/kind", "creating durability's kind fail"},
    {"durability_service", "creating durability_service fail"},
    {"durability_service/service_cleanup_delay", "creating durability_service'sservice_cleanup_delay fail"},
    {"durability_service/service_cleanup_delay/sec", "creating service_cleanup_delay's sec fail"},
    {"durability_service/service_cleanup_delay/nanosec", "creating service_cleanup_delay's nanosec fail"},
    {"durability_service/history_kind", "creating durability_service's history_kind fail"},
    {"durability_service/history_depth", "creating durability_service's history_depth fail"},
    {"durability_service/max_samples", "creating durability_service's max_samples fail"},
    {"durability_service/max_instances", "creating durability_service's max_instances fail"},
    {"deadline", "creating deadline fail"},
    {"deadline/period", "creating deadline's period fail"},
    {"deadline/period/sec", "creating deadline's period's sec fail"},
    {"deadline/period/nanosec", "creating deadline's period's nanosec fail"},
    {"latency_budget", "creating latency_budget fail"},
    {"latency_budget/duration", "creating latency_budget's duration fail"},
    {"latency_budget/duration/sec", "creating latency_budget's duration's sec fail"},
    {"latency_budget/duration/nanosec", "creating latency_budget's duration's nanosec fail"},
    {"liveliness", "creating liveliness fail"},
    {"liveliness/kind", "creating liveliness' kind fail"},
    {"liveliness/lease_duration", "creating liveliness' lease_duration fail"},
    {"liveliness/lease_duration/sec", "creating liveliness' lease_duration's sec fail"},
    {"liveliness/lease_duration/nanosec", "creating liveliness' lease_duration's nanosec fail"},
    {"reliability", "creating reliability fail"},
    {"reliability/kind", "creating reliability's kind fail"},
    {"reliability/max_blocking_time", "creating reliability's max_blocking_time fail"},
    {"reliability/max_blocking_time/sec", "creating reliability's max_blocking_time's sec fail"},
    {"reliability/max_blocking_time/nanosec", "creating reliability's max_blocking_time's nanosec fail"},
    {"destination_order", "creating destination_order fail"},
    {"destination_order/kind", "creating destination_order's kind fail"},
    {"history", "creating history fail"},
    {"history/kind", "creating history's kind fail"},
    {"history/depth", "creating history's depth fail"},
    {"resource_limits", "creating resouce_limits fail"},
    {"resource_limits/max_samples", "creating max_samples of resouce_limits fail"},
    {"resource_limits/max_instances", "creating max_instances of resouce_limits fail"},
    {"resource_limits/max_samples_per_instance", "creating max_samples_per_instance of resouce_limits fail"},
    {"resource_limits/initial_samples", "creating initial_samples of resouce_limits fail"},
    {"transport_priority", "creating  transport_priority fail"},
    {"transport_priority/value", "creating value of transport_priority fail"},
    {"lifespan", "creating lifespan fail"},
    {"lifespan/duration", "creating duration of lifespan fail"},
    {"lifespan/duration/sec", "creating sec of duration of lifespan fail"},
    {"lifespan/duration/nanosec", "creating nanosec of duration of lifespan fail"},
    {"user_data", "creating user_data fail"},
    {"user_data/value", "creating value of user_data fail"},
    {"ownership", "creating ownership fail"},
    {"ownership/kind", "creating kind of ownership fail"},
    {"ownership_strength", "creating ownership_strength fail"},
    {"ownership_strength/value", "creating value of ownership_strength fail"},
    {"writer_data_lifecycle", "creating writer_data_lifecycle fail"},
    {"writer_data_lifecycle/autodispose_unregistered_instances", "creating autodispose_unregistered_instances of writer_data_lifecycle fail"},
    {"batch", "creating batch fail"},
    {"batch/enable", "creating enable of batch fail"},
    {"batch/max_data_bytes", "creating max_data_bytes of batch fail"},
    {"batch/max_meta_data_bytes", "creating max_meta_data_bytes of batch fail"},
    {"batch/max_samples", "creating max_samples of batch fail"},
    {"batch/max_flush_delay", "creating max_flush_delay of batch fail"},
    {"batch/max_flush_delay/sec", "creating sec of max_flush_delay of batch fail"},
    {"batch/max_flush_delay/nanosec", "creating nanosec of max_flush_delay of batch fail"},
    {"batch/source_timestamp_resolution", "creating source_timestamp_resolution batch fail"},
    {"batch/source_timestamp_resolution/sec", "creating sec of source_timestamp_resolution of batch fail"},
    {"batch/source_timestamp_resolution/nanosec", "creating nanosec of source_timestamp_resolution of batch fail"},
    {"batch/thread_safe_write", " creating thread_safe_write of batch fail"},
    {"publish_mode", "creating publish_mode fail"},
    {"publish_mode/kind", "creating kind of publish_mode fail"},
    {"protocol", "creating protocol fail"},
    {"protocol/push_on_write", "creating push_on_write of protocol fail"},
    {"protocol/rtps_reliable_writer", "creating rtps_reliable_writer of protocol fail"},
    {"protocol/rtps_reliable_writer/heartbeat_period", "creating heartbeat_period of rtps_reliable_writer of protocol fail"},
    {"protocol/rtps_reliable_writer/heartbeat_period/sec", "creating sec of heartbeat_period of rtps_reliable_writer of protocol fail"},
    {"protocol/rtps_reliable_writer/heartbeat_period/nanosec", "creating nanosec of heartbeat_period of rtps_reliable_writer of protocol fail"},
    {"protocol/rtps_reliable_writer/fastheartbeat_period", "creating fastheartbeat_period of rtps_reliable_writer of protocol fail"},
    {"protocol/rtps_reliable_writer/fastheartbeat_period/sec", "creating sec of fastheartbeat_period of rtps_reliable_writer of protocol fail"},
    {"protocol/rtps_reliable_writer/fastheartbeat_period/nanosec", "creating nanosec of fastheartbeat_period of rtps_reliable_writer of protocol fail"},
    {"protocol/rtps_reliable_writer/max_heartbeat_retries", "creating max_heartbeat_retries of rtps_reliable_writer of protocol fail"},
    {"protocol/rtps_reliable_writer/heartbeats_per_max_samples", "creating heartbeats_per_max_sample of rtps_reliable_writer of protocol fail"},
    {"writer_resource_limits", "creating writer _resource_limits  fail"},
    {"writer_resource_limits/initial_concurrent_blocking_threads", "creating initial_concurrent_blocking_threads of writer _resource_limits  fail"},
    {"writer_resource_limits/max_concurrent_blocking_threads", "creating max_concurrent_blocking_threads of writer _resource_limits fail"},
    {"writer_resource_limits/instance_replacement", "creating instance_replacement of writer _resource_limits fail"},
    {"writer_resource_limits/replace_empty_instances", "creating replace_empty_instances of writer _resource_limits  fail"},
    {"writer_resource_limits/autoregister_instances", "creating autoregister_instances of writer _resource_limits fail"},
    {"writer_resource_limits/max_batches", "creating max_batches of writer _resource_limits fail"},
    {"message_mode", "creating message_mode fail"},
    {"message_mode/without_timestamp", "creating without_timestamp of message_mode fail"},
    {"message_mode/without_inlineQos", "creating without_inlineQos of message_mode fail"},
    {"message_mode/disallow_message_coalesce", "creating disallow_message_coalesce of message_mode  fail"},
    {"message_mode/message_header_coalesce", "creating message_header_coalesce of message_mode  fail"},
    {"receive_addresses", "creating receive_addresses fail"},
    {"receive_addresses/addresses", "creating addresses of receive_addresses fail"},
    {"receive_addresses/addresses/element", "creating  element(%d) of addresses of receive_addresses fail"},
    {"property", "creating property failed"},
    {NULL, NULL},
};

const CreateMessage kFactoryCreateMessages[] = {
    {"entity_factory", "add entity_factory failed "},
    {"entity_factory/autoenable_created_entities", "add  autoenable_created_entities in entity_factory failed "},
    {"dds_log", "add dds_log  failed "},
    {"dds_log/console_mask", "add console_mask in dds_log  failed "},
    {"dds_log/file_mask", "add file_mask in dds_log  failed "},
    {"dds_log/local_level_mask", "add local_level_mask in dds_log  failed "},
    {"dds_log/enable_distributed_log", "add enable_distributed_log in dds_log  failed "},
    {"dds_log/distributed_log_writer_domain_id", "add distributed_log_writer_domain_id in dds_log  failed "},
    {"dds_log/distributed_log_level_mask", "add distributed_log_level_mask in dds_log  failed "},
    {"dds_log/file_dir", "add file_dir in dds_log failed"},
    {"min_dma_copy_size", "add min_dma_copy_size   failed "},
    {"qos_profile", "add qos_profile  failed "},
    {"qos_profile/profile_paths/element", "add element  failed "},
    {"property", "add property failed"},
    {NULL, NULL},
};

const CreateMessage kParticipantCreateMessages[] = {
    {"user_data", "add user_data in dpQosRoot failed"},
    {"user_data/value", "add value in user_data failed"},
    {"entity_factory", "add entity_factory failed"},
    {"entity_factory/autoenable_created_entities", "add autoenable_created_entities in entity_factory failed"},
    {"receiver_thread_config", "add receiver_thread_config fialed"},
    {"receiver_thread_config/kind", "add kind in receiver_thread_config failed"},
    {"receiver_thread_config/receive_buffer_length", "add receive_buffer_length in receiver_thread_config failed"},
    {"domain_destination_addresses", "add domain_destination_addresses failed"},
    {"domain_destination_addresses/addresses", "add addresses in domain_destination_addresses failed"},
    {"domain_receive_addresses", "add domain_receive_addresses failed"},
    {"domain_receive_addresses/addresses", "add addresses in domain_receive_addresses failed"},
    {"pdp_destination_addresses", "add pdp_destination_addresses failed"},
    {"pdp_destination_addresses/addresses", "add addresses in pdp_destination_addresses failed"},
    {"pdp_receive_addresses", "add pdp_receive_addresses failed"},
    {"pdp_receive_addresses/addresses", "add addresses in pdp_receive_addresses failed"},
    {"metatraffic_receive_addresses", "add metatraffic_receive_addresses failed"},
    {"metatraffic_receive_addresses/addresses", "add addresses in metatraffic_receive_addresses failed"},
    {"usertraffic_receive_addresses", "add usertraffic_receive_addresses failed"},
    {"usertraffic_receive_addresses/addresses", "add addresses in usertraffic_receive_addresses failed"},
    {"pdp_send_addresses", "add pdp_send_addresses failed"},
    {"pdp_send_addresses/addresses", "add addresses in pdp_send_addresses failed"},
    {"thread_core_affinity", "add thread_core_affinity failed"},
    {"thread_core_affinity/receive_thread_default_affinity_mask", "add receive_thread_default_affinity_mask in  thread_core_affinity failed"},
    {"thread_core_affinity/user_data_receive_thread_affinity_mask", "add user_data_receive_thread_affinity_mask in  thread_core_affinity failed"},
    {"thread_core_affinity/builtin_data_receive_thread_affinity_mask", "add builtin_data_receive_thread_affinity_mask in  thread_core_affinity failed"},
    {"thread_core_affinity/async_send_thread_affinity_mask", "add async_send_thread_affinity_mask in  thread_core_affinity failed"},
    {"discovery_config", "add discovery_config failed"},
    {"discovery_config/participant_liveliness_assert_period", "add participant_liveliness_assert_period in discovery_config failed"},
    {"discovery_config/participant_liveliness_assert_period/sec", "add sec in participant_liveliness_assert_period failed"},
    {"discovery_config/participant_liveliness_assert_period/nanosec", "add nanosec in participant_liveliness_assert_period failed"},
    {"discovery_config/participant_liveliness_lease_duration", "add participant_liveliness_lease_duration in discovery_config failed"},
    {"discovery_config/participant_liveliness_lease_duration/sec", "add sec in participant_liveliness_lease_duration failed"},
    {"discovery_config/participant_liveliness_lease_duration/nanosec", "add nanosec in participant_liveliness_lease_duration failed"},
    {"message_staticstics_info_config", "add message_staticstics_info_config  failed"},
    {"message_staticstics_info_config/enable", "add enable in message_staticstics_info_config "},
    {"message_staticstics_info_config/send_peroid", "add send_period in message_staticstics_info_config failed"},
    {"message_staticstics_info_config/send_peroid/sec", "add sec in send_peroid failed"},
    {"message_staticstics_info_config/send_peroid/nanosec", "add nanosec in send_peroid failed"},
    {"rtps_message_little_endian", "add rtps_message_little_endian failed"},
    {"property", "add property failed"},
    {NULL, NULL},
};

const CreateMessage kSubscriberCreateMessages[] = {
    {"presentation", "creating presentation of SubscriberQos fail"},
    {"presentation/access_scope", "creating access_scope of presentation of SubscriberQos fail"},
    {"presentation/coherent_access", "creating coherent_access of presentation of SubscriberQos fail"},
    {"presentation/ordered_access", "creating ordered_access of presentation of SubscriberQos fail"},
    {"partition", "creating partition of SubscriberQos fail"},
    {"partition/name", "creating name of partition of SubscriberQos fail"},
    {"partition/name/element", "creating element of name of partition of SubscriberQos fail"},
    {"group_data", "creating group_data of SubscriberQos fail"},
    {"group_data/value", "creating value of group_data of SubscriberQos fail"},
    {"entity_factory", "creating entity_factory of SubscriberQos fail"},
    {"entity_factory/autoenable_created_entities", "creating autoenable_created_entities of entity_factory of SubscriberQos fail"},
    {NULL, NULL},
};

const CreateMessage kPublisherCreateMessages[] = {
    {"presentation", "creating presentation of publisher_qos fail"},
    {"presentation/access_scope", "creating access_scope of presentation of publisher_qos fail"},
    {"presentation/coherent_access", "creating coherent_access of presentation of publisher_qos       fail"},
    {"presentation/ordered_access", "creating ordered_access of presentation of publisher_qos fail"},
    {"partition", "creating partition of publisher_qos fail"},
    {"partition/name", "creating name of partition of publisher_qos fail"},
    {"partition/name/element", "creating element of name of partition of publisher_qos fail"},
    {"group_data", "creating group_data of publisher_qos fail"},
    {"group_data/value", "creating value of group_data of publisher_qos fail"},
    {"entity_factory", "creating entity_factory of publisher_qos fail"},
    {"entity_factory/autoenable_created_entities", "creating autoenable_created_entities of entity_factory of publisher_qos fail"},
    {"asynchronous_publisher", "creating asynchronous_publisher of publisher_qos fail"},
    {"asynchronous_publisher/disable_asynchronous_write", "creating disable_asynchronous_write of asynchronous_publisher of publisher_qos fail"},
    {"asynchronous_publisher/disable_asynchronous_batch", "creating disable_asynchronous_batch of asynchronous_publisher of publisher_qos fail"},
    {NULL, NULL},
};

// The paths here start below the property element and not below the entity, because
// PropertyQosToXMLElement selects this table with its own root.
const CreateMessage kPropertyCreateMessages[] = {
    {"value/element/name", "add name to element failed"},
    {"value/element/propagate", "add propagate to element failed"},
    {NULL, NULL},
};

// The table of the entity writer running on this thread, and its element.
thread_local const CreateMessage* t_createMessages = NULL;
// The point at which the upward walk in logCreateFailed ends. Kept per thread, so writers on
// different threads do not disturb each other's messages.
thread_local const QNXMLElement* t_writerRoot = NULL;

// Selects the texts of one entity writer for its duration.
class CreateMessages {
public:
    // Saves the selection in force and installs its own. Writers nest: an entity writer calls the
    // property writer, and the entity's table must be back in place for the elements that follow.
    CreateMessages(const CreateMessage* table, const QNXMLElement* root)
        : m_table(t_createMessages), m_root(t_writerRoot)
    {
        t_createMessages = table;
        t_writerRoot = root;
    }
    ~CreateMessages()
    {
        t_createMessages = m_table;
        t_writerRoot = m_root;
    }
    // Not copyable, since a copy would restore the saved selection a second time, at the wrong
    // moment.
    CreateMessages(const CreateMessages&) = delete;
    CreateMessages& operator=(const CreateMessages&) = delete;

private:
    const CreateMessage* m_table;
    const QNXMLElement* m_root;
};

// Logs the failed creation of name under parent with its writer's text.
void logCreateFailed(const QNXMLElement* parent, const char* name, size_t pos)
{
    // Built from the inside out: for sec under deadline and period it grows from sec to period/sec
    // to deadline/period/sec, and stops at the writer's root element.
    std::string path = name;
    for (const QNXMLElement* e = parent; e != NULL && e != t_writerRoot; e = e->parent) {
        path = std::string(e->name != NULL ? e->name : "") + "/" + path;
    }
    for (const CreateMessage* m = t_createMessages; m != NULL && m->path != NULL; ++m) {
        if (path == m->path) {
            // Only a text with the placeholder is used as a format; the others go through a plain
            // string format, so no argument is passed that they do not expect.
            if (strstr(m->text, "%d") != NULL) {
                QOS_LOG(kUnit, QNLOG_ERROR, m->text, (int)pos);
            } else {
                QOS_LOG(kUnit, QNLOG_ERROR, "%s", m->text);
            }
            return;
        }
    }
    // Reached when no table is active or the path is not in it.
    QOS_LOG(kUnit, QNLOG_ERROR, "add %s in %s failed", name, parent->name != NULL ? parent->name : "");
}


// Adds a child after the ones there (or at pos); a failure is logged.
QNXMLElement* addChild(QNXMLElement* parent, const char* name, size_t pos = 0)
{
    QNXMLElement* child = QNXMLAddChild(parent, name, pos);
    // Logging here frees the writers below from reporting each element; they just pass the failure
    // on.
    if (child == NULL) {
        logCreateFailed(parent, name, pos);
    }
    return child;
}

bool leaf(QNXMLElement* parent, const char* name, const char* text)
{
    QNXMLElement* child = addChild(parent, name);
    if (child == NULL) {
        return false;
    }
    // Several callers pass the text of a temporary string, so the tree must not keep the pointer
    // itself.
    QNXMLSetText(child, text);
    return true;
}

bool boolLeaf(QNXMLElement* parent, const char* name, DDS_Boolean value)
{
    // Any non-zero value is written as true, and the text is one that QNStringToBoolean accepts.
    return leaf(parent, name, value != 0 ? "true" : "false");
}

// Negative numbers other than the unlimited -1 go as the hexadecimal text of
// their 32-bit pattern, which the readers read back to the same value.
std::string signedText(DDS_Long value)
{
    char text[16];
    // The readers do not accept a minus sign. For example -2 is written as 0xfffffffe, which
    // QNStringToInt32 turns into the 32-bit pattern of -2 again. The longest result has ten
    // characters and fits the buffer.
    if (value < 0) {
        snprintf(text, sizeof(text), "0x%x", (unsigned)value);
    } else {
        snprintf(text, sizeof(text), "%d", value);
    }
    return text;
}

bool countLeaf(QNXMLElement* parent, const char* name, DDS_Long value)
{
    // Has to be paired with a field that is read by countField, because only that reader knows the
    // word for -1.
    return leaf(parent, name, value == -1 ? "LENGTH_UNLIMITED" : signedText(value).c_str());
}

bool integerLeaf(QNXMLElement* parent, const char* name, DDS_Long value)
{
    // For fields read as plain integers: -1 goes out as 0xffffffff, since their reader would
    // refuse LENGTH_UNLIMITED.
    return leaf(parent, name, signedText(value).c_str());
}

bool unsignedLeaf(QNXMLElement* parent, const char* name, DDS_ULong value)
{
    char text[16];
    // Up to 4294967295, which the number parser still accepts as its largest value.
    snprintf(text, sizeof(text), "%u", value);
    return leaf(parent, name, text);
}

bool maskLeaf(QNXMLElement* parent, const char* name, DDS_ULong value)
{
    // The counterpart of countFieldU, which reads the word as -1 and stores all bits set.
    return value == 0xffffffffu ? leaf(parent, name, "LENGTH_UNLIMITED") : unsignedLeaf(parent, name, value);
}

bool durationElement(QNXMLElement* parent, const char* name, const DDS_Duration_t& d)
{
    QNXMLElement* e = addChild(parent, name);
    if (e == NULL) {
        return false;
    }
    // Infinite parts are written as words and other seconds through signedText. Seconds and
    // nanoseconds are decided separately, as they are when read.
    const bool secOk = d.sec == DDS_DURATION_INFINITE_SEC ? leaf(e, "sec", "DURATION_INFINITE_SEC")
                                                          : leaf(e, "sec", signedText(d.sec).c_str());
    return secOk && (d.nanosec == DDS_DURATION_INFINITE_NSEC ? leaf(e, "nanosec", "DURATION_INFINITE_NSEC")
                                                             : unsignedLeaf(e, "nanosec", d.nanosec));
}

bool stringList(QNXMLElement* parent, const char* name, const DDS_StringSeq& seq, bool withMaximum)
{
    QNXMLElement* list = addChild(parent, name);
    if (list == NULL) {
        return false;
    }
    // The attribute carries the current length of the list. It is optional because the entity
    // writers differ in whether they emit it.
    if (withMaximum) {
        const std::string count = std::to_string((int)seq._length);
        if (QNXMLSetAttr(list, "sequenceMaxLength", count.c_str()) == NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "add sequenceMaxLength in %s failed", name);
            return false;
        }
    }
    for (DDS_ULong i = 0; i < seq._length; ++i) {
        const DDS_String* s = DDS_StringSeq_get_reference(&seq, i);
        // A null string is written as an empty item and not left out, so the list keeps its length
        // and positions.
        if (QNXMLSetText(addChild(list, "element", i), s != NULL && *s != NULL ? *s : "") == NULL) {
            return false;
        }
    }
    return true;
}

// An address list policy: one addresses element.
bool addressList(QNXMLElement* parent, const char* name, const DDS_TransportConfigQosPolicy& list, bool withMaximum)
{
    QNXMLElement* e = addChild(parent, name);
    // Adds the inner addresses level that TransportConfigQosPolicyFromXMLElement expects.
    return e != NULL && stringList(e, "addresses", list.addresses, withMaximum);
}

// An enumerator by its name (without the "DDS_" prefix when short); a value
// outside the kind fails the write with a message naming the field.
template <size_t N>
bool enumLeaf(QNXMLElement* parent, const char* name, int value, const EnumName (&names)[N], const char* policyName,
              bool shortName = false, const char* message = NULL)
{
    // Added before the value is checked, so a value without a name leaves an empty element in the
    // tree; recordToXML throws the whole tree away in that case.
    QNXMLElement* e = addChild(parent, name);
    if (e == NULL) {
        return false;
    }
    for (const EnumName& n : names) {
        if (n.value == value) {
            // The short form skips the four characters of the prefix, so it may be used only for
            // kinds whose parser allows short names.
            QNXMLSetText(e, shortName ? n.name + 4 : n.name);
            return true;
        }
    }
    // A caller may supply a text of its own; otherwise the message names the policy, the field and
    // the number that has no name.
    if (message != NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s", message);
    } else {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.%s(%d) is not a value of its kind, not written.", policyName, name, value);
    }
    return false;
}

bool octetData(QNXMLElement* parent, const char* name, const DDS_CharSeq& data, const char* failMessage)
{
    QNXMLElement* policy = addChild(parent, name);
    // The second step is tried only if the first one worked, so a single test covers both.
    QNXMLElement* value = policy != NULL ? addChild(policy, "value") : NULL;
    if (value == NULL) {
        return false;
    }
    // Written as a byte list whatever the contents, so data with zero bytes survives, which the
    // plain-text form could not carry.
    if (HexQosDataToXMLElement(&data, value) != 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s", failMessage);
        return false;
    }
    return true;
}

bool propertyElement(QNXMLElement* parent, DDS_PropertyQosPolicy* property, const char* failMessage)
{
    QNXMLElement* e = addChild(parent, "property");
    if (e == NULL) {
        return false;
    }
    // The property writer installs its own message table and restores the entity's on return.
    if (PropertyQosToXMLElement(property, e) != 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s", failMessage);
        return false;
    }
    return true;
}

// One policy element with its children written by f.
template <class F>
bool policyElement(QNXMLElement* parent, const char* name, F f)
{
    // Adds the element first and hands it to f, which writes the children and returns false to
    // stop the entity writer.
    QNXMLElement* e = addChild(parent, name);
    return e != NULL && f(e);
}

// The data writer's durability, written without the "DDS_" prefix.
bool writerDurability(QNXMLElement* root, DDS_DurabilityQosPolicyKind kind)
{
    return policyElement(root, "durability", [&](QNXMLElement* e) {
        // The short name is read back without trouble, since the durability parser accepts both
        // spellings.
        return enumLeaf(e, "kind", kind, kDurability, "durability", true, "kind's txt errror");
    });
}

bool durabilityService(QNXMLElement* root, const DDS_DurabilityServiceQosPolicy& s, bool writerStyle)
{
    return policyElement(root, "durability_service", [&](QNXMLElement* e) {
        // The writerStyle flag changes nothing but the text logged for an unknown history kind;
        // the XML is the same for topics and writers.
        return durationElement(e, "service_cleanup_delay", s.service_cleanup_delay) &&
               enumLeaf(e, "history_kind", s.history_kind, kHistory, "durability_service", false,
                        writerStyle ? "history_kind's txt error" : NULL) &&
               countLeaf(e, "history_depth", s.history_depth) && countLeaf(e, "max_samples", s.max_samples) &&
               countLeaf(e, "max_instances", s.max_instances) &&
               countLeaf(e, "max_samples_per_instance", s.max_samples_per_instance);
    });
}

// deadline to resource_limits, shared by the three data writers.
template <class T>
bool timingAndLimits(QNXMLElement* root, const T* q, bool writerStyle)
{
    // The calls are chained with a logical and, which fixes the order of the elements and stops at
    // the first failure. Later elements are then missing, so the tree must not be used after
    // false.
    return policyElement(root, "deadline", [&](QNXMLElement* e) { return durationElement(e, "period", q->deadline.period); }) &&
           policyElement(root, "latency_budget",
                         [&](QNXMLElement* e) { return durationElement(e, "duration", q->latency_budget.duration); }) &&
           policyElement(root, "liveliness",
                         [&](QNXMLElement* e) {
                             return enumLeaf(e, "kind", q->liveliness.kind, kLiveliness, "liveliness", false,
                                             writerStyle ? "liveliness' kind's txt error" : NULL) &&
                                    durationElement(e, "lease_duration", q->liveliness.lease_duration);
                         }) &&
           policyElement(root, "reliability",
                         [&](QNXMLElement* e) {
                             return enumLeaf(e, "kind", q->reliability.kind, kReliability, "reliability", false,
                                             writerStyle ? " reliability's kind's txt error" : NULL) &&
                                    durationElement(e, "max_blocking_time", q->reliability.max_blocking_time);
                         }) &&
           policyElement(root, "destination_order",
                         [&](QNXMLElement* e) {
                             return enumLeaf(e, "kind", q->destination_order.kind, kDestinationOrder,
                                             "destination_order", false,
                                             writerStyle ? "destination_order's kind's txt error" : NULL);
                         }) &&
           policyElement(root, "history",
                         [&](QNXMLElement* e) {
                             return enumLeaf(e, "kind", q->history.kind, kHistory, "history", false,
                                             writerStyle ? "history's kind's error" : NULL) &&
                                    countLeaf(e, "depth", q->history.depth);
                         }) &&
           policyElement(root, "resource_limits", [&](QNXMLElement* e) {
               const DDS_ResourceLimitsQosPolicy& r = q->resource_limits;
               // Uses the writer for counts throughout, matching the readers of these five fields,
               // so an unlimited value keeps its word.
               return countLeaf(e, "max_samples", r.max_samples) && countLeaf(e, "max_instances", r.max_instances) &&
                      countLeaf(e, "max_samples_per_instance", r.max_samples_per_instance) &&
                      countLeaf(e, "initial_samples", r.initial_samples) &&
                      countLeaf(e, "max_prealloc_sample_size", r.max_prealloc_sample_size);
           });
}

bool ownershipElement(QNXMLElement* root, DDS_OwnershipQosPolicyKind kind, bool writerStyle)
{
    return policyElement(root, "ownership", [&](QNXMLElement* e) {
        // The flag picks the message alone, as in the other shared pieces.
        return enumLeaf(e, "kind", kind, kOwnership, "ownership", false,
                        writerStyle ? "txt of kind of ownership error" : NULL);
    });
}

bool presentationElement(QNXMLElement* root, const DDS_PresentationQosPolicy& p, const char* scopeMessage)
{
    return policyElement(root, "presentation", [&](QNXMLElement* e) {
        // The scope message is passed in because publisher and subscriber have different texts for
        // an unknown value.
        return enumLeaf(e, "access_scope", p.access_scope, kAccessScope, "presentation", false, scopeMessage) &&
               boolLeaf(e, "coherent_access", p.coherent_access) && boolLeaf(e, "ordered_access", p.ordered_access);
    });
}

template <class T>
bool groupElements(QNXMLElement* root, const T* q, const char* scopeMessage)
{
    // The four elements common to publishers and subscribers; the publisher adds one of its own
    // afterwards.
    return presentationElement(root, q->presentation, scopeMessage) &&
           policyElement(root, "partition", [&](QNXMLElement* e) { return stringList(e, "name", q->partition.name, false); }) &&
           octetData(root, "group_data", q->group_data.value, "convert group data value to xml failed") &&
           policyElement(root, "entity_factory", [&](QNXMLElement* e) {
               return boolLeaf(e, "autoenable_created_entities", q->entity_factory.autoenable_created_entities);
           });
}

// Turns a tree into text; null when no text results.
char* treeText(QNXMLElement* root)
{
    char* text = QNXMLElementToXML(root);
    // An empty text is treated like none at all. The text is released with free and not with
    // QNDealloc, and the caller takes over that duty for a text returned.
    if (text != NULL && text[0] == '\0') {
        free(text);
        return NULL;
    }
    return text;
}

// The text operations: one record under a root of its own.
template <class R, class Write>
QN_INT32 recordToXML(R* qos, DDS_CharSeq* result, const char* rootName, const char* rootMessage,
                     const char* writerMessage, bool logText, Write write)
{
    QNXMLElement* root = QNXMLNew(rootName);
    if (root == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s", rootMessage);
        return -1;
    }
    // A writer's negative result is passed on unchanged, after the tree has been freed.
    QN_INT32 rc = write(qos, root);
    if (rc < 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s", writerMessage);
        QNXMLFree(root);
        return rc;
    }
    char* text = treeText(root);
    // Set back to failure, so that only the branch that stores the text can turn it into success.
    rc = -1;
    if (text == NULL) {
        // Only some kinds log a missing text; the flag keeps that difference between them.
        if (logText) {
            QOS_LOG(kUnit, QNLOG_ERROR, "changing QNXMLElement to xml fail");
        }
    } else {
        // The terminating zero is part of the result, so the sequence can be used directly as a C
        // string.
        const size_t n = strlen(text) + 1;
        if (n <= 0xffffffffu && DDS_CharSeq_from_array(result, text, (DDS_ULong)n)) {
            rc = 0;
        }
        free(text);
    }
    QNXMLFree(root);
    return rc;
}

}  // namespace

QN_INT32 HexQosDataToXMLElement(const DDS_CharSeq* data, QNXMLElement* xmlRoot)
{
    // Empty data carries the count 0 so that it reads back empty.
    const std::string count = std::to_string((unsigned)data->_length);
    // Reading depends on this attribute: without it the element would be taken as plain text and
    // refused for having children.
    if (QNXMLSetAttr(xmlRoot, "sequenceMaxLength", count.c_str()) == NULL) {
        return -1;
    }
    for (DDS_ULong i = 0; i < data->_length; ++i) {
        QNXMLElement* item = QNXMLAddChild(xmlRoot, "element", i);
        if (item == NULL) {
            return -1;
        }
        // Written as a signed decimal: the byte 0xff becomes -1. This stays within the -128 to 127
        // that byteFromText accepts, while 255 would be refused.
        const std::string byte = std::to_string((int)(signed char)data->_contiguousBuffer[i]);
        QNXMLSetText(item, byte.c_str());
    }
    return 0;
}

QN_INT32 PropertyQosToXMLElement(DDS_PropertyQosPolicy* propertyQos, QNXMLElement* root)
{
    if (propertyQos == NULL || root == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "invalid input property.");
        return -1;
    }
    // Makes paths in messages relative to the property element until the function returns.
    CreateMessages texts(kPropertyCreateMessages, root);
    // Both list elements are written even when their sequences are empty, which reads back as
    // nothing to append.
    QNXMLElement* value = QNXMLAddChild(root, "value", 0);
    if (value == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "add value failed");
        return -1;
    }
    const DDS_PropertySeq& props = propertyQos->value;
    for (DDS_ULong i = 0; i < props._length; ++i) {
        const DDS_Property_t* p = DDS_PropertySeq_get_reference(&props, i);
        QNXMLElement* item = QNXMLAddChild(value, "element", i);
        if (item == NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "add element to value failed");
            return -1;
        }
        // Null strings become empty ones, so each item has all three children.
        if (!leaf(item, "name", p->name != NULL ? p->name : "") || !leaf(item, "value", p->value != NULL ? p->value : "") ||
            !boolLeaf(item, "propagate", p->propagate)) {
            return -1;
        }
    }
    // Position 1 places it behind the value element at position 0.
    QNXMLElement* binary = QNXMLAddChild(root, "binary_value", 1);
    if (binary == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "add binary_value failed");
        return -1;
    }
    const DDS_BinaryPropertySeq& bins = propertyQos->binary_value;
    for (DDS_ULong i = 0; i < bins._length; ++i) {
        const DDS_BinaryProperty_t* p = DDS_BinaryPropertySeq_get_reference(&bins, i);
        const char* name = p->name != NULL ? p->name : "";
        const DDS_OctetSeq& octets = p->value;
        // A text would end at a zero octet: such a value cannot be written whole.
        if (octets._length != 0 && memchr(octets._contiguousBuffer, 0, octets._length) != NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "binary property(%s) holds a zero octet, not written.", name);
            return -1;
        }
        QNXMLElement* item = QNXMLAddChild(binary, "element", i);
        if (item == NULL) {
            QOS_LOG(kUnit, QNLOG_ERROR, "add element to binary_value failed");
            return -1;
        }
        // Built from pointer and length since the octets have no terminating zero; an empty
        // literal stands in for a missing buffer.
        const std::string text(reinterpret_cast<const char*>(octets._contiguousBuffer != NULL ? octets._contiguousBuffer
                                                                                               : (const DDS_Octet*)""),
                               octets._length);
        if (!leaf(item, "name", name) || !leaf(item, "value", text.c_str()) || !boolLeaf(item, "propagate", p->propagate)) {
            return -1;
        }
    }
    return 0;
}

QN_INT32 QosLibraryDataReaderQosToXMLElement(DDS_DataReaderQos* q, QNXMLElement* root)
{
    // Installed before the arguments are tested, which does no harm: the pointers are merely
    // stored, and the old ones return on any exit.
    CreateMessages texts(kReaderCreateMessages, root);
    if (q == NULL || root == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "invalid input DatareaderQos.");
        return -1;
    }
    // One chained expression: the elements are written from top to bottom and the first failure
    // skips the rest. The order is not needed for reading, which goes by name.
    const bool ok =
        policyElement(root, "durability",
                      [&](QNXMLElement* e) { return enumLeaf(e, "kind", q->durability.kind, kDurability, "durability"); }) &&
        timingAndLimits(root, q, false) &&
        octetData(root, "user_data", q->user_data.value, "convert user data value to xml failed") &&
        ownershipElement(root, q->ownership.kind, false) &&
        policyElement(root, "time_based_filter",
                      [&](QNXMLElement* e) {
                          return durationElement(e, "minimum_separation", q->time_based_filter.minimum_separation);
                      }) &&
        policyElement(root, "reader_data_lifecycle",
                      [&](QNXMLElement* e) {
                          // The boolean goes between the two delays.
                          const DDS_ReaderDataLifecycleQosPolicy& l = q->reader_data_lifecycle;
                          // The positions give the order: the first delay is at 0, the second at
                          // 1, and the boolean, added at 0 afterwards, comes behind the first and
                          // before the second.
                          QNXMLElement* first = addChild(e, "autopurge_nowriter_samples_delay", 0);
                          QNXMLElement* second = first != NULL ? addChild(e, "autopurge_disposed_samples_delay", 1) : NULL;
                          QNXMLElement* purge =
                              second != NULL ? addChild(e, "purge_instance_with_not_read_samples", 0) : NULL;
                          // Null also covers the two delays, as each is added only if the one
                          // before it succeeded.
                          if (purge == NULL) {
                              return false;
                          }
                          QNXMLSetText(purge, l.purge_instance_with_not_read_samples != 0 ? "true" : "false");
                          QNXMLElement* d[2] = {first, second};
                          const DDS_Duration_t* v[2] = {&l.autopurge_nowriter_samples_delay,
                                                        &l.autopurge_disposed_samples_delay};
                          // Fills the two delays the way durationElement would. That function
                          // cannot be used here, because it creates its element itself and these
                          // already exist.
                          for (int i = 0; i < 2; ++i) {
                              const bool secOk = v[i]->sec == DDS_DURATION_INFINITE_SEC
                                                     ? leaf(d[i], "sec", "DURATION_INFINITE_SEC")
                                                     : leaf(d[i], "sec", signedText(v[i]->sec).c_str());
                              const bool nsecOk = secOk && (v[i]->nanosec == DDS_DURATION_INFINITE_NSEC
                                                                ? leaf(d[i], "nanosec", "DURATION_INFINITE_NSEC")
                                                                : unsignedLeaf(d[i], "nanosec", v[i]->nanosec));
                              if (!nsecOk) {
                                  return false;
                              }
                          }
                          return true;
                      }) &&
        policyElement(root, "type_compatibility",
                      [&](QNXMLElement* e) {
                          return enumLeaf(e, "kind", q->type_compatibility.kind, kTypeConsistency, "type_compatibility");
                      }) &&
        addressList(root, "receive_addresses", q->receive_addresses, false) &&
        propertyElement(root, &q->property, "add element in property failed") &&
        // Read by the reader's element, so written too.
        policyElement(root, "quality_evaluation", [&](QNXMLElement* e) {
            const DDS_QualityEvaluationQosPolicy& v = q->quality_evaluation;
            // The batch uses the plain integer form and the sample counts the unsigned form,
            // because their readers do not know LENGTH_UNLIMITED.
            return durationElement(e, "period", v.period) && integerLeaf(e, "batch", v.batch) &&
                   boolLeaf(e, "adjust_time", v.adjust_time) && unsignedLeaf(e, "initial_samples", v.initial_samples) &&
                   unsignedLeaf(e, "max_samples", v.max_samples);
        });
    return ok ? 0 : -1;
}

QN_INT32 QosLibraryTopicQosToXMLElement(DDS_TopicQos* q, QNXMLElement* root)
{
    CreateMessages texts(kTopicCreateMessages, root);
    if (q == NULL || root == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "invalid input topicqos");
        return -1;
    }
    // Shares durability service, timing and limits with the data writer; the false flags select
    // the general messages for unknown enumerators.
    const bool ok =
        octetData(root, "topic_data", q->topic_data.value, "convert topic data value to xml failed") &&
        policyElement(root, "durability",
                      [&](QNXMLElement* e) { return enumLeaf(e, "kind", q->durability.kind, kDurability, "durability"); }) &&
        durabilityService(root, q->durability_service, false) && timingAndLimits(root, q, false) &&
        policyElement(root, "transport_priority",
                      [&](QNXMLElement* e) { return countLeaf(e, "value", q->transport_priority.value); }) &&
        policyElement(root, "lifespan", [&](QNXMLElement* e) { return durationElement(e, "duration", q->lifespan.duration); }) &&
        ownershipElement(root, q->ownership.kind, false);
    return ok ? 0 : -1;
}

QN_INT32 QosLibraryDataWriterQosToXMLElement(DDS_DataWriterQos* q, QNXMLElement* root)
{
    CreateMessages texts(kWriterCreateMessages, root);
    // Unlike the topic and reader versions this one returns without a message.
    if (q == NULL || root == NULL) {
        return -1;
    }
    // Here the flags select the data writer's own messages, and durability is written in its short
    // spelling. The other enumerators keep their full names.
    const bool ok =
        writerDurability(root, q->durability.kind) && durabilityService(root, q->durability_service, true) &&
        timingAndLimits(root, q, true) &&
        policyElement(root, "transport_priority",
                      [&](QNXMLElement* e) { return countLeaf(e, "value", q->transport_priority.value); }) &&
        policyElement(root, "lifespan", [&](QNXMLElement* e) { return durationElement(e, "duration", q->lifespan.duration); }) &&
        octetData(root, "user_data", q->user_data.value, "convert user data value to xml failed") &&
        ownershipElement(root, q->ownership.kind, true) &&
        policyElement(root, "ownership_strength",
                      [&](QNXMLElement* e) { return countLeaf(e, "value", q->ownership_strength.value); }) &&
        policyElement(root, "writer_data_lifecycle",
                      [&](QNXMLElement* e) {
                          return boolLeaf(e, "autodispose_unregistered_instances",
                                          q->writer_data_lifecycle.autodispose_unregistered_instances);
                      }) &&
        policyElement(root, "batch",
                      [&](QNXMLElement* e) {
                          const DDS_BatchQosPolicy& b = q->batch;
                          // Follows the fields of BatchQosPolicyFromXMLElement one by one; a new
                          // field has to be added in both places to survive a write and a read.
                          return boolLeaf(e, "enable", b.enable) && countLeaf(e, "max_data_bytes", b.max_data_bytes) &&
                                 countLeaf(e, "max_meta_data_bytes", b.max_meta_data_bytes) &&
                                 countLeaf(e, "max_samples", b.max_samples) &&
                                 durationElement(e, "max_flush_delay", b.max_flush_delay) &&
                                 durationElement(e, "source_timestamp_resolution", b.source_timestamp_resolution) &&
                                 boolLeaf(e, "thread_safe_write", b.thread_safe_write);
                      }) &&
        policyElement(root, "publish_mode",
                      [&](QNXMLElement* e) {
                          return enumLeaf(e, "kind", q->publish_mode.kind, kPublishMode, "publish_mode", false,
                                          "txt of kind of publish_mode error");
                      }) &&
        policyElement(root, "protocol",
                      [&](QNXMLElement* e) {
                          const DDS_RtpsReliableWriterProtocol& r = q->protocol.rtps_reliable_writer;
                          // The reliable-writer block is nested with a second policyElement call,
                          // giving the same depth that the protocol reader expects.
                          return boolLeaf(e, "push_on_write", q->protocol.push_on_write) &&
                                 policyElement(e, "rtps_reliable_writer", [&](QNXMLElement* w) {
                                     return durationElement(w, "heartbeat_period", r.heartbeat_period) &&
                                            durationElement(w, "fastheartbeat_period", r.fastheartbeat_period) &&
                                            countLeaf(w, "max_heartbeat_retries", r.max_heartbeat_retries) &&
                                            countLeaf(w, "heartbeats_per_max_samples", r.heartbeats_per_max_samples);
                                 });
                      }) &&
        policyElement(root, "writer_resource_limits",
                      [&](QNXMLElement* e) {
                          const DDS_DataWriterResourceLimitsQosPolicy& w = q->writer_resource_limits;
                          // Thread and batch limits go out as counts, so unlimited values keep
                          // their word.
                          return countLeaf(e, "initial_concurrent_blocking_threads",
                                           w.initial_concurrent_blocking_threads) &&
                                 countLeaf(e, "max_concurrent_blocking_threads", w.max_concurrent_blocking_threads) &&
                                 enumLeaf(e, "instance_replacement", w.instance_replacement, kReplacement,
                                          "writer_resource_limits", false,
                                          "txt of instance_replacement of writer _resource_limits  error") &&
                                 boolLeaf(e, "replace_empty_instances", w.replace_empty_instances) &&
                                 boolLeaf(e, "autoregister_instances", w.autoregister_instances) &&
                                 countLeaf(e, "max_batches", w.max_batches);
                      }) &&
        policyElement(root, "message_mode",
                      [&](QNXMLElement* e) {
                          const DDS_DataWriterMessageModeQosPolicy& m = q->message_mode;
                          // The raw transfer switch that the reader accepts is not written, since
                          // the record has no value for it.
                          return boolLeaf(e, "without_timestamp", m.without_timestamp) &&
                                 boolLeaf(e, "without_inlineQos", m.without_inlineQos) &&
                                 boolLeaf(e, "disallow_message_coalesce", m.disallow_message_coalesce) &&
                                 boolLeaf(e, "message_header_coalesce", m.message_header_coalesce);
                      }) &&
        addressList(root, "receive_addresses", q->receive_addresses, false) &&
        propertyElement(root, &q->property, "creating element failed");
    return ok ? 0 : -1;
}

QN_INT32 QosLibraryDomainParticipantFactoryQosToXMLElement(DDS_DomainParticipantFactoryQos* q, QNXMLElement* root)
{
    CreateMessages texts(kFactoryCreateMessages, root);
    if (q == NULL || root == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "invalid input DomainParticipantFactoryQos");
        return -1;
    }
    const DDS_LogQosPolicy& l = q->dds_log;
    // Its log texts up to their first zero byte; an empty one stays out, so
    // that reading keeps it empty.
    auto text = [](QNXMLElement* e, const char* name, const DDS_CharSeq& seq) {
        if (seq._length == 0) {
            return true;
        }
        const char* bytes = seq._contiguousBuffer;
        // Bounded by the sequence length, because the bytes need not contain a terminating zero.
        const size_t n = strnlen(bytes, seq._length);
        return leaf(e, name, std::string(bytes, n).c_str());
    };
    const bool ok =
        policyElement(root, "entity_factory",
                      [&](QNXMLElement* e) {
                          // Only the exact value 1 is written as true here, whereas boolLeaf takes
                          // any non-zero value.
                          return leaf(e, "autoenable_created_entities",
                                      q->entity_factory.autoenable_created_entities == 1 ? "true" : "false");
                      }) &&
        policyElement(root, "dds_log",
                      [&](QNXMLElement* e) {
                          // The three unsigned masks use the mask form and the distributed one the
                          // count form, each matching its field reader.
                          return maskLeaf(e, "console_mask", l.console_mask) && maskLeaf(e, "file_mask", l.file_mask) &&
                                 maskLeaf(e, "local_level_mask", l.local_level_mask) &&
                                 leaf(e, "enable_distributed_log", l.enable_distributed_log == 1 ? "true" : "false") &&
                                 countLeaf(e, "distributed_log_writer_domain_id", l.distributed_log_writer_domain_id) &&
                                 countLeaf(e, "distributed_log_level_mask", l.distributed_log_level_mask) &&
                                 text(e, "file_dir", l.file_dir) && text(e, "file_name", l.file_name) &&
                                 enumLeaf(e, "file_backup_kind", l.file_backup_kind, kLogBackup, "dds_log") &&
                                 // Read as a count, so -1 is written as unlimited.
                                 countLeaf(e, "file_backup_param", l.file_backup_param);
                      }) &&
        maskLeaf(root, "min_dma_copy_size", q->min_dma_copy_size) &&
        policyElement(root, "qos_profile",
                      [&](QNXMLElement* e) { return stringList(e, "profile_paths", q->qos_profile.profile_paths, false); }) &&
        propertyElement(root, &q->property, "add element failed");
    return ok ? 0 : -1;
}

QN_INT32 QosLibraryDomainParticipantQosToXMLElement(DDS_DomainParticipantQos* q, QNXMLElement* root)
{
    CreateMessages texts(kParticipantCreateMessages, root);
    if (q == NULL || root == NULL) {
        QOS_LOG(kUnit, QNLOG_ERROR, "invalid input DomainParticipantQos");
        return -1;
    }
    const DDS_ReceiverThreadConfigQosPolicy& rt = q->receiver_thread_config;
    // Tested before anything is added, so the tree is still empty at this exit.
    if (rt.receive_buffer_length < 0) {
        // No reader takes a negative length back.
        QOS_LOG(kUnit, QNLOG_ERROR, "receiver_thread_config.receive_buffer_length(%d) is negative, not written.",
                rt.receive_buffer_length);
        return -1;
    }
    const DDS_ThreadCoreAffinityQosPolicy& a = q->thread_core_affinity;
    // The address lists get the sequenceMaxLength attribute in this writer, except the gateway's
    // relay list.
    const bool ok =
        octetData(root, "user_data", q->user_data.value, "convert user data value to xml failed") &&
        policyElement(root, "entity_factory",
                      [&](QNXMLElement* e) {
                          return boolLeaf(e, "autoenable_created_entities", q->entity_factory.autoenable_created_entities);
                      }) &&
        policyElement(root, "receiver_thread_config",
                      [&](QNXMLElement* e) {
                          return enumLeaf(e, "kind", rt.kind, kReceiverThread, "receiver_thread_config") &&
                                 integerLeaf(e, "receive_buffer_length", rt.receive_buffer_length) &&
                                 boolLeaf(e, "use_select", rt.use_select);
                      }) &&
        addressList(root, "domain_destination_addresses", q->domain_destination_addresses, true) &&
        addressList(root, "domain_receive_addresses", q->domain_receive_addresses, true) &&
        addressList(root, "pdp_destination_addresses", q->pdp_destination_addresses, true) &&
        addressList(root, "pdp_receive_addresses", q->pdp_receive_addresses, true) &&
        addressList(root, "metatraffic_receive_addresses", q->metatraffic_receive_addresses, true) &&
        addressList(root, "usertraffic_receive_addresses", q->usertraffic_receive_addresses, true) &&
        addressList(root, "pdp_send_addresses", q->pdp_send_addresses, true) &&
        policyElement(root, "thread_core_affinity",
                      [&](QNXMLElement* e) {
                          // Masks with all bits set are written as LENGTH_UNLIMITED, which the
                          // reader turns back into 0xffffffff.
                          if (!maskLeaf(e, "receive_thread_default_affinity_mask", a.receive_thread_default_affinity_mask) ||
                              !maskLeaf(e, "user_data_receive_thread_affinity_mask",
                                        a.user_data_receive_thread_affinity_mask) ||
                              !maskLeaf(e, "builtin_data_receive_thread_affinity_mask",
                                        a.builtin_data_receive_thread_affinity_mask) ||
                              !maskLeaf(e, "timer_thread_affinity_mask", a.timer_thread_affinity_mask) ||
                              !maskLeaf(e, "async_send_thread_affinity_mask", a.async_send_thread_affinity_mask)) {
                              return false;
                          }
                          QNXMLElement* masks = addChild(e, "tcp_receive_thread_affinity_masks");
                          if (masks == NULL) {
                              return false;
                          }
                          // The items are plain unsigned numbers even when all bits are set,
                          // because QNUInt32SeqFromXMLElement does not accept LENGTH_UNLIMITED.
                          for (DDS_ULong i = 0; i < a.tcp_receive_thread_affinity_masks._length; ++i) {
                              if (!unsignedLeaf(masks, "element", a.tcp_receive_thread_affinity_masks._contiguousBuffer[i])) {
                                  return false;
                              }
                          }
                          return boolLeaf(e, "tcp_receive_thread_repeat_use_affinity_masks",
                                          a.tcp_receive_thread_repeat_use_affinity_masks);
                      }) &&
        policyElement(root, "discovery_config",
                      [&](QNXMLElement* e) {
                          return durationElement(e, "participant_liveliness_assert_period",
                                                 q->discovery_config.participant_liveliness_assert_period) &&
                                 durationElement(e, "participant_liveliness_lease_duration",
                                                 q->discovery_config.participant_liveliness_lease_duration);
                      }) &&
        policyElement(root, "message_staticstics_info_config",
                      [&](QNXMLElement* e) {
                          // The element name keeps the spelling that the reader looks for; a
                          // corrected one would be skipped as unknown when read.
                          return boolLeaf(e, "enable", q->message_staticstics_info_config.enable) &&
                                 durationElement(e, "send_peroid", q->message_staticstics_info_config.send_period);
                      }) &&
        boolLeaf(root, "rtps_message_little_endian", q->rtps_message_little_endian) &&
        propertyElement(root, &q->property, "add element failed") &&
        policyElement(root, "gateway", [&](QNXMLElement* e) {
            // The full name is needed here, since the gateway parser does not allow the short one.
            return enumLeaf(e, "kind", q->gateway.kind, kGateway, "gateway") &&
                   addressList(e, "relay_addresses", q->gateway.relay_addresses, false);
        });
    return ok ? 0 : -1;
}

QN_INT32 QosLibraryPublisherQosToXMLElement(DDS_PublisherQos* q, QNXMLElement* root)
{
    CreateMessages texts(kPublisherCreateMessages, root);
    if (q == NULL || root == NULL) {
        return -1;
    }
    // The shared elements come first, then the part that publishers alone have.
    const bool ok = groupElements(root, q, "txt of access_scope of presentation of publisher_qos is error") &&
                    policyElement(root, "asynchronous_publisher", [&](QNXMLElement* e) {
                        return boolLeaf(e, "disable_asynchronous_write", q->asynchronous_publisher.disable_asynchronous_write) &&
                               boolLeaf(e, "disable_asynchronous_batch", q->asynchronous_publisher.disable_asynchronous_batch);
                    });
    return ok ? 0 : -1;
}

QN_INT32 QosLibrarySubscriberQosToXMLElement(DDS_SubscriberQos* q, QNXMLElement* root)
{
    CreateMessages texts(kSubscriberCreateMessages, root);
    if (q == NULL || root == NULL) {
        return -1;
    }
    return groupElements(root, q, "txt of access_scope of presentation of SubscriberQos is error") ? 0 : -1;
}

/* ---------------------------------------------------- texts and trees */

QN_INT32 QosLibraryDomainParticipantFactoryQosToXML(DDS_DomainParticipantFactoryQos* dpFactQos, DDS_CharSeq* result)
{
    // This root name is for the text of a single record. Inside a profile the same record is
    // written under participantfactory_qos, the tag name from its Kind traits, and that is the
    // name the profile reader recognises.
    return recordToXML(dpFactQos, result, "domainparticipantfactory_qos", "create DomainParticipantFactoryQos failed ",
                       "Transfer DomainParticipantFactoryQos to XML element failed ", false,
                       QosLibraryDomainParticipantFactoryQosToXMLElement);
}

QN_INT32 QosLibraryDomainParticipantQosToXML(DDS_DomainParticipantQos* dpQos, DDS_CharSeq* result)
{
    // The flag is false, so a tree that yields no text fails without a message of its own.
    return recordToXML(dpQos, result, "participant_qos", "create DomainparticipantQos failed",
                       "Transfer QoS to XML element failed", false, QosLibraryDomainParticipantQosToXMLElement);
}

QN_INT32 QosLibraryTopicQosToXML(DDS_TopicQos* topicQos, DDS_CharSeq* result)
{
    return recordToXML(topicQos, result, "topic_qos", "create topicqos failed", "Transfer QoS to XML element failed", false,
                       QosLibraryTopicQosToXMLElement);
}

QN_INT32 QosLibraryPublisherQosToXML(DDS_PublisherQos* pubQos, DDS_CharSeq* result)
{
    // Passes true, so a missing text is logged as well.
    return recordToXML(pubQos, result, "publisher_qos", "creating publisher_qos fail", "changing element fail", true,
                       QosLibraryPublisherQosToXMLElement);
}

QN_INT32 QosLibrarySubscriberQosToXML(DDS_SubscriberQos* subQos, DDS_CharSeq* result)
{
    return recordToXML(subQos, result, "subscriber_qos", "creating SubscriberQos fail",
                       "Transfer SubscriberQos to XML element failed", true, QosLibrarySubscriberQosToXMLElement);
}

QN_INT32 QosLibraryDataWriterQosToXML(DDS_DataWriterQos* dwQos, DDS_CharSeq* result)
{
    return recordToXML(dwQos, result, "datawriter_qos", "creating DataWriterQos fail",
                       "Transfer DataWriterQos to XML element failed", true, QosLibraryDataWriterQosToXMLElement);
}

QN_INT32 QosLibraryDataReaderQosToXML(DDS_DataReaderQos* drQos, DDS_CharSeq* result)
{
    return recordToXML(drQos, result, "datareader_qos", "create datareader failed",
                       "Transfer DataReaderQos to XML element failed", false, QosLibraryDataReaderQosToXMLElement);
}

namespace {

// Overloads that let writeKind choose the writer by record type, the counterpart of kindRead. Zero
// is success and a negative number failure.
QN_INT32 writeRecord(DDS_DomainParticipantFactoryQos* q, QNXMLElement* e)
{
    return QosLibraryDomainParticipantFactoryQosToXMLElement(q, e);
}
QN_INT32 writeRecord(DDS_DomainParticipantQos* q, QNXMLElement* e)
{
    return QosLibraryDomainParticipantQosToXMLElement(q, e);
}
QN_INT32 writeRecord(DDS_TopicQos* q, QNXMLElement* e)
{
    return QosLibraryTopicQosToXMLElement(q, e);
}
QN_INT32 writeRecord(DDS_PublisherQos* q, QNXMLElement* e)
{
    return QosLibraryPublisherQosToXMLElement(q, e);
}
QN_INT32 writeRecord(DDS_SubscriberQos* q, QNXMLElement* e)
{
    return QosLibrarySubscriberQosToXMLElement(q, e);
}
QN_INT32 writeRecord(DDS_DataWriterQos* q, QNXMLElement* e)
{
    return QosLibraryDataWriterQosToXMLElement(q, e);
}
QN_INT32 writeRecord(DDS_DataReaderQos* q, QNXMLElement* e)
{
    return QosLibraryDataReaderQosToXMLElement(q, e);
}

// The records of one kind of a profile, in ascending name order.
template <class R>
QN_INT32 writeKind(const QosProfile* profile, QNXMLElement* root, size_t* position)
{
    typename Kind<R>::Map* map = Kind<R>::map(profile);
    // A profile that has been cleaned has no maps; it is written without records of this kind.
    if (map == NULL) {
        return 0;
    }
    for (typename Kind<R>::Map::iterator it = map->begin(); it != map->end(); ++it) {
        // The position is shared by all kinds, so the elements of the next kind follow those of
        // this one.
        QNXMLElement* e = QNXMLAddChild(root, Kind<R>::tagName(), (*position)++);
        // The name is always written, even when it is default, so that reading the text gives the
        // record the same name again.
        if (e == NULL || QNXMLSetAttr(e, "name", it->first) == NULL) {
            return -1;
        }
        const QN_INT32 rc = writeRecord(it->second, e);
        if (rc < 0) {
            return rc;
        }
    }
    return 0;
}

}  // namespace

QN_INT32 QosLibraryQosProfileToXMLElement(QosLibraryRepo* self, const char* library_name, const char* profile_name,
                                          QNXMLElement* qosProfileXmlRoot)
{
    QosLibraryMapIterator lib = self->m_qosLibrarys->find(library_name);
    if (lib == self->m_qosLibrarys->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QoS library \"%s\" not existed.", library_name);
        return -1;
    }
    QosProfileMapIterator it = lib->second->m_qosProfiles->find(profile_name);
    if (it == lib->second->m_qosProfiles->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QoS profile \"%s\" not existed.", profile_name);
        return -1;
    }
    // Uses the stored key and not the argument; their texts are equal. The element itself belongs
    // to the caller, which also has to discard it if a later step fails half-way.
    if (QNXMLSetAttr(qosProfileXmlRoot, "name", it->first) == NULL) {
        return -1;
    }
    size_t position = 0;
    const QosProfile* profile = it->second;
    // Goes through the kinds in the fixed order of forEachKind and stops at the first error, whose
    // code becomes the result.
    return forEachKind([profile, qosProfileXmlRoot, &position](auto* kind) {
        return writeKind<std::remove_pointer_t<decltype(kind)>>(profile, qosProfileXmlRoot, &position);
    });
}

QN_INT32 QosLibraryToXML(QosLibraryRepo* self, const char* qos_library_name, char** result)
{
    if (self == NULL || qos_library_name == NULL || result == NULL) {
        return -1;
    }
    QosLibraryMapIterator lib = self->m_qosLibrarys->find(qos_library_name);
    // An unknown name is detected before a tree is created, so there is nothing to free yet.
    if (lib == self->m_qosLibrarys->end()) {
        QOS_LOG(kUnit, QNLOG_ERROR, "QoS library \"%s\" not existed.", qos_library_name);
        return -1;
    }
    QNXMLElement* root = QNXMLNew("qos_library");
    if (root == NULL) {
        return -1;
    }
    QN_INT32 rc = QNXMLSetAttr(root, "name", lib->first) != NULL ? 0 : -1;
    QosProfileMap* profiles = lib->second->m_qosProfiles;
    size_t k = 0;
    // A library without a map is written as an empty element: the iterator is then a mere
    // placeholder, and the loop condition tests the map before using it.
    for (QosProfileMapIterator it = profiles != NULL ? profiles->begin() : QosProfileMapIterator();
         rc == 0 && profiles != NULL && it != profiles->end(); ++it, ++k) {
        QNXMLElement* child = QNXMLAddChild(root, "qos_profile", k);
        // Looks the profile up again by name, which also makes it log under its own name; any
        // failure ends the loop through rc.
        rc = child != NULL ? QosLibraryQosProfileToXMLElement(self, qos_library_name, it->first, child) : -1;
    }
    if (rc == 0) {
        // The text becomes the caller's and has to be released with free. The output pointer is
        // set on success alone.
        char* text = treeText(root);
        if (text == NULL) {
            rc = -1;
        } else {
            *result = text;
        }
    }
    // Reached on success and failure alike, as the text does not depend on the tree any more.
    QNXMLFree(root);
    return rc;
}
