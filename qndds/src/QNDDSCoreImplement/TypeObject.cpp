// Type objects: element records and their hooks, library lookups, the CDR
// form that discovery carries, and conversion from and to type codes.
#include "TypeObject.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "MessageBlock.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNMemPoolImpl.h"
#include "QNSequenceImpl.h"
#include "TypeCodeImpl.h"
#include "TypeObjectImpl.h"

namespace {

// Unit name handed to the logger with each message of this unit. It names the source without an
// extension, while the function and line are filled in by the macro below at the point of use.
const char* const kUnit = "qndds/src/QNDDSCoreImplement/TypeObject";

// A macro and not a function, because __FUNCTION__ and __LINE__ must expand where the error is
// found. The arguments are evaluated while the log lock is held, so keep them plain values and do
// not pass a call that itself logs. The do/while wrapper makes it one statement, which needs its
// own semicolon and fits an unbraced if.
#define TO_LOG_ERROR(...)                                                                        \
    do {                                                                                         \
        QNLogAquireLock();                                                                       \
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, kUnit, __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                      \
    } while (0)

// Id that closes a parameter list. putListEnd writes it with a zero length, and readList stops at
// it, which is how a nested list hands the bytes after it back to the list around it.
const QN_UINT32 kListEnd = 0x3F02;
// Kinds 0 to 13 are primitive and their id is a 16-bit number. From 14 on the id is a 64-bit value
// taken from a hash of the type. Writing, reading, size computation and printing all depend on
// this same border, and the table of primitive names has exactly this many entries.
const QN_UINT32 kFirstConstructedKind = 14;

// Bounds on what a remote peer may make us build or walk.
const QN_UINT32 kMaxCount = 65536;      // elements, members, labels, constants, dimensions
const QN_UINT32 kMaxAnnotations = 64;   // usages consume no bytes, so the count alone is capped
// moduleDeserialize tests depth >= 8 with the outermost module at depth 0, so eight levels (0 to
// 7) are read and the ninth is refused.
const QN_UINT32 kMaxModuleDepth = 8;    // nested module libraries on the wire
// The checks are written as depth > 64 and the walks start at 0, so depths 0 to 64 pass. Printing,
// expansion of base types and the assignability test use the same limit, since they follow the
// same references.
const QN_UINT32 kMaxRecursion = 64;     // lookups and conversion back to type codes
const QN_UINT32 kMaxConvertedTypes = 4096;  // constructed types one conversion back may visit

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
inline QN_UINT32 pad4(QN_UINT32 n)
{
    return (n + 3u) & ~3u;
}

// Works only for a size that is a power of two, as the mask is built from size - 1. With offset 6
// and size 8 it computes (6 + 7) & ~7 = 8.
inline QN_UINT32 alignUp(QN_UINT32 offset, QN_UINT32 size)
{
    return (offset + size - 1u) & ~(size - 1u);
}

// The cast to unsigned sends a negative kind down the constructed path: -1 becomes 65535, which is
// not below 14. Writer, reader and size function must all ask this one question, or they would
// disagree on whether 2 or 8 bytes follow the kind.
inline bool idIsPrimitiveOnWire(const TypeObjectTypeId* id)
{
    return static_cast<QN_UINT16>(id->m_d) < kFirstConstructedKind;
}

// Clears the wide member before storing the narrow one, so no bytes of an earlier constructed id
// stay behind when the id is reused.
inline void setPrimitiveId(TypeObjectTypeId* id, QN_INT16 kind)
{
    id->m_u.m_constructedTypId = 0;
    id->m_d = kind;
    id->m_u.m_primitiveTypeId = kind;
}

// Kind 0 stands for the absence of a type. structToCode and expand recognise a struct without a
// base by exactly this kind, so an id that is left open should be set through here and not left
// unset.
inline void setNoType(TypeObjectTypeId* id)
{
    setPrimitiveId(id, 0);
}

// The search stops at 255 characters, so an array that lacks its NUL cannot lead the read past its
// end.
inline QN_UINT32 nameLength(const QN_INT8* name)
{
    return static_cast<QN_UINT32>(strnlen(name, QNTYPEOBJECT_NAME_SIZE - 1));
}

// Copies a name into a 256-byte array; false, with the array left empty,
// when it does not fit.
bool storeName(QN_INT8* dst, const QN_INT8* src)
{
    // A missing name is stored as an empty one and counts as success, so a type code without a
    // name can still be converted.
    if (src == NULL) {
        src = "";
    }
    // The NUL needs a place too, so 255 characters are the longest name that fits in the 256
    // bytes. A longer one is refused instead of cut, because a cut name could make two different
    // types look alike.
    const size_t n = strlen(src);
    if (n >= QNTYPEOBJECT_NAME_SIZE) {
        dst[0] = '\0';
        TO_LOG_ERROR("name(%.32s...) longer than %d characters.", src, QNTYPEOBJECT_NAME_SIZE - 1);
        return false;
    }
    memcpy(dst, src, n + 1);
    return true;
}

/* ------------------------------------------------------------- writing */

bool put8(CDRSerializer* cdr, QN_UINT8 v)
{
    return CDRSerializerPutUntype(cdr, &v, 1);
}
bool put16(CDRSerializer* cdr, QN_UINT16 v)
{
    return CDRSerializerPutUntype(cdr, &v, 2);
}
bool put32(CDRSerializer* cdr, QN_UINT32 v)
{
    return CDRSerializerPutUntype(cdr, &v, 4);
}
bool putName(CDRSerializer* cdr, const QN_INT8* name)
{
    // The length on the wire counts the NUL, so "abc" is written with length 4. getName relies on
    // this when it insists that the last received byte is the NUL.
    return CDRSerializerPutString(cdr, name, nameLength(name) + 1);
}

// An extended parameter: header, value written by body, padding and length.
// 0, 1 when the header cannot be placed, 2 when the value fails.
template <class F>
int putParam(CDRSerializer* cdr, QN_UINT32 id, F&& body)
{
    // The length of the value is not known yet, so the header goes out with its place kept in hand
    // and is completed after the body has run. The length comes from the drop in free space: 100
    // bytes free before the body and 92 after it give a length of 8.
    QN_INT8* place = ParameterHeaderSerialize(cdr, true, false, id);
    if (place == NULL) {
        return 1;
    }
    const QN_UINT32 space = cdr->m_totalSpace;
    if (!body()) {
        // The header and part of the value may already be in the stream and nothing here takes
        // them back. A caller that sees a failure has to give up the whole output, not go on with
        // the next parameter.
        return 2;
    }
    return ParameterLenSerialize(cdr, place, space - cdr->m_totalSpace, 4) ? 0 : 2;
}

bool putListEnd(CDRSerializer* cdr)
{
    if (!put16(cdr, static_cast<QN_UINT16>(kListEnd)) || !put16(cdr, 0)) {
        return false;
    }
    // Starts the index again from zero once a list is closed, so what follows is counted from
    // there and not from inside the list that just ended.
    cdr->m_index = 0;
    return true;
}

// An extended parameter whose failure is logged with the caller's messages
// for the header and for the value. 0 or -1.
template <class F>
QN_INT32 putLoggedParam(CDRSerializer* cdr, QN_UINT32 id, const char* headerMessage, const char* valueMessage,
                        F&& body)
{
    // The body logs its own details first and the message chosen below then names the step that
    // failed, so one failure deep in a type shows up as a chain of lines from the inside out.
    const int r = putParam(cdr, id, body);
    if (r == 0) {
        return 0;
    }
    TO_LOG_ERROR("%s", r == 1 ? headerMessage : valueMessage);
    return -1;
}

// An extended parameter holding a 32-bit count and that many items; an item
// logs its own failure. 0 or -1.
template <class F>
QN_INT32 putCountedParam(CDRSerializer* cdr, QN_UINT32 id, DDS_ULong count, const char* headerMessage,
                         const char* countMessage, F&& item)
{
    // Tells a count that could not be written apart from an item that failed. Both come back from
    // putParam as 2, but an item has already logged its own message, so the count message is due
    // only while this is still false.
    bool countWritten = false;
    const int r = putParam(cdr, id, [&] {
        if (!put32(cdr, count)) {
            return false;
        }
        countWritten = true;
        for (DDS_ULong i = 0; i < count; ++i) {
            if (!item(i)) {
                return false;
            }
        }
        return true;
    });
    if (r == 1) {
        TO_LOG_ERROR("%s", headerMessage);
    } else if (r == 2 && !countWritten) {
        TO_LOG_ERROR("%s", countMessage);
    }
    return r == 0 ? 0 : -1;
}

// Bounds and labels: a count and that many 32-bit words.
QN_INT32 putWords(CDRSerializer* cdr, QN_UINT32 id, const DDS_ULongSeq* seq, const char* headerMessage,
                  const char* countMessage, const char* itemFormat)
{
    // The bounds {2, 3} are written as the words 2, 2, 3: the count and then the items. itemFormat
    // is used as a printf format with the index as its argument, so it must hold exactly one %d.
    return putCountedParam(cdr, id, seq->_length, headerMessage, countMessage, [&](DDS_ULong i) {
        if (!put32(cdr, *DDS_ULongSeq_get_reference(seq, i))) {
            TO_LOG_ERROR(itemFormat, static_cast<int>(i));
            return false;
        }
        return true;
    });
}

// The annotation parameter (id 1): its count; usages add no bytes.
QN_INT32 putAnnotations(CDRSerializer* cdr, const QNAnnotationUsageSeq* seq)
{
    // As a usage writes nothing, the value is just the 4-byte count. The size functions count on
    // this when they charge extParamSize(4) for the annotations of a type or member; a usage that
    // wrote bytes would need those sizes changed too.
    return putCountedParam(cdr, 1, seq->_length, "serialize annotation header failed.",
                           "serialize annotation length failed.", [&](DDS_ULong i) {
                               if (AnnotationUsageSerialize(QNAnnotationUsageSeq_get_reference(seq, i), cdr) < 0) {
                                   TO_LOG_ERROR("serialize annotation(%d) failed.", static_cast<int>(i));
                                   return false;
                               }
                               return true;
                           });
}

/* ------------------------------------------------------------- reading */

bool get8(CDRDeserializer* d, QN_UINT8* v)
{
    return CDRDeserializerGetUntype(d, v, 1);
}
// Takes a void pointer so that signed and unsigned 16-bit fields can both be read without a cast
// at the call.
bool get16(CDRDeserializer* d, void* v)
{
    return CDRDeserializerGetUntype(d, v, 2);
}
bool get32(CDRDeserializer* d, void* v)
{
    return CDRDeserializerGetUntype(d, v, 4);
}

// A name must fit its array and end with its NUL.
bool getName(CDRDeserializer* d, QN_INT8* name)
{
    // The length read includes the NUL, so an empty name has length 1 and a length of 0 is
    // malformed. On failure the array is left as an empty string, since a half-read element may
    // still be looked at or printed by its owner.
    QN_UINT32 len = 0;
    if (!CDRDeserializerGetString(d, name, &len, QNTYPEOBJECT_NAME_SIZE)) {
        name[0] = '\0';
        return false;
    }
    if (len == 0 || name[len - 1] != '\0') {
        name[0] = '\0';
        return false;
    }
    return true;
}

// A count that sizes a sequence: each item needs at least minBytes of input.
bool countFits(const CDRDeserializer* d, QN_UINT32 count, QN_UINT32 minBytes, QN_UINT32 cap)
{
    // The cap is tested first and the product is formed in 64 bits, so a huge count cannot wrap
    // around and appear to fit. With minBytes 9, a count of 1000 needs at least 9000 unread bytes.
    // A minBytes of 0 makes the second test pass for any count, which leaves the cap as the one
    // limit.
    return count <= cap && static_cast<QN_UINT64>(count) * minBytes <= d->m_totalRemains;
}

// What is known about a parameter once its header has been read. readList fills it and passes it
// to the handler, then uses begin and length to find the next header, so a handler may read less
// than the value holds.
struct Header {
    QN_UINT32 id;
    QN_UINT32 length;
    QN_BOOLEAN extended;
    // Looked at by TypeObjectDeserialize alone. The lists inside a type skip an unknown id
    // whatever this flag says.
    QN_BOOLEAN mustUnderstand;
    QN_UINT32 begin;  // unread bytes at the value's first byte
};

// Moves to the end of the parameter; a value that ran past its length fails.
bool skipRest(CDRDeserializer* d, const Header& h)
{
    // Works from where the value began, not from where the handler stopped. With begin 100 and
    // length 12, a handler that read 8 bytes leaves 92 unread, and the move goes on until 88 are
    // left. This is what lets an unknown or longer parameter be passed over.
    if (!CDRDeserializerAheadLength(d, h.begin, h.length)) {
        TO_LOG_ERROR("move to next header failed(%d, %d).", static_cast<int>(h.begin), static_cast<int>(h.length));
        return false;
    }
    return true;
}

// Reads a parameter list until its end or the end of the input. handle
// returns 0 (handled or skipped) or a negative failure.
template <class F>
QN_INT32 readList(CDRDeserializer* d, const char* headerMessage, F&& handle)
{
    // Input that ends without a list end marker counts as a complete list, and empty input as an
    // empty one. Parameters that did not arrive simply leave their fields as the initializer set
    // them.
    while (d->m_totalRemains > 0) {
        Header h;
        if (ParameterHeaderDeserialize(d, &h.id, &h.length, &h.extended, &h.mustUnderstand) != 0) {
            TO_LOG_ERROR("%s", headerMessage);
            return -1;
        }
        // Must be taken after the header and before the handler, because it marks the first byte
        // of the value.
        h.begin = d->m_totalRemains;
        // The end marker may carry a length as well, so its value is stepped over before
        // returning. The reader then stands exactly behind the list, where the enclosing value
        // continues.
        if (h.id == kListEnd) {
            return skipRest(d, h) ? 0 : -1;
        }
        // The handler's negative code is passed on unchanged, so a caller of readList can see
        // codes other than -1, such as the -2 and -3 of readCounted.
        const QN_INT32 r = handle(h);
        if (r < 0) {
            return r;
        }
        if (!skipRest(d, h)) {
            return -1;
        }
    }
    return 0;
}

// The family operations a counted read needs.
template <class TSeq, class T>
struct SeqOps {
    // The sequence families are generated per type and share no base class. Passing their
    // functions as pointers lets readCounted be written once for annotations, constants, members
    // and library elements.
    void (*init)(TSeq*);
    DDS_Boolean (*fini)(TSeq*);
    DDS_Boolean (*ensure)(TSeq*, DDS_ULong, DDS_ULong);
    T* (*ref)(const TSeq*, DDS_ULong);
};

// Builds the function names by pasting the family name in front of each suffix, so it works for a
// family that offers all four of these functions.
#define TO_SEQ_OPS(TSeq, T) \
    SeqOps<TSeq, T> { TSeq##_initialize, TSeq##_finalize, TSeq##_ensure_length, TSeq##_get_reference }

// A 32-bit count, then that many items into seq. Whatever an earlier copy
// of the same parameter left is released first, and the count must fit the
// bytes that remain (minBytes per item) and the cap before anything is sized.
template <class TSeq, class T, class F>
QN_INT32 readCounted(CDRDeserializer* cdr, TSeq* seq, const SeqOps<TSeq, T>& ops, QN_UINT32 minBytes,
                     QN_UINT32 cap, const char* countMessage, const char* sizeFormat, const char* itemFormat,
                     F&& item)
{
    // The count is read before the old content is dropped, so input that ends here leaves the
    // sequence as it was. From the next step on, the old content is gone.
    QN_UINT32 count = 0;
    if (!get32(cdr, &count)) {
        TO_LOG_ERROR("%s", countMessage);
        return -1;
    }
    // A list may hold the same parameter twice. Without this release the second copy would be read
    // over the items of the first, and their nested sequences and names would show through
    // wherever the second copy leaves a field out.
    ops.fini(seq);
    ops.init(seq);
    // The order matters: the count comes from the sender and must pass countFits before ensure
    // allocates for it.
    if (!countFits(cdr, count, minBytes, cap) || !ops.ensure(seq, count, count)) {
        TO_LOG_ERROR(sizeFormat, static_cast<int>(count));
        return -2;
    }
    // On a failing item the sequence keeps its full length, with the later items unread. Nothing
    // is undone here; the owner of the sequence releases them along with the rest.
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (item(ops.ref(seq, i)) < 0) {
            TO_LOG_ERROR(itemFormat, static_cast<int>(i));
            return -3;
        }
    }
    return 0;
}

/* ------------------------------------------------------------- sizes */

QN_UINT32 nameSize(const QN_INT8* name, QN_UINT32 offset)
{
    // The offset is where the string would start inside its value, because the padding in front of
    // its length word depends on it. Passing 0 for a string that follows other fields would give a
    // wrong size.
    return CDRSerializerGetStringSize(nameLength(name) + 1, offset);
}

// An extended parameter whose value takes valueSize bytes from its origin.
inline QN_UINT32 extParamSize(QN_UINT32 valueSize)
{
    // The 12 bytes are the extended header. A one-byte value therefore takes 12 + 4 = 16 bytes and
    // a value of 18 bytes takes 12 + 20 = 32. TypeLibrarySerialize's kind parameter uses the
    // shorter header and is not sized here.
    return 12u + pad4(valueSize);
}

QN_UINT32 collectionSize(const QNCollectionType* type)
{
    // The element id is at offset 0 of its value, so it needs 4 bytes when primitive and 16 when
    // constructed. Together with the one-byte shared flag that makes 16 + 16 or 28 + 16 bytes on
    // top of the type part.
    return BaseTypeGetSize(type) + extParamSize(TypeIdGetSize(&type->m_elementType, 0)) + extParamSize(1);
}

QN_UINT32 stringBodySize(const QNCollectionType* type)
{
    // Adds the 4-byte bound and the 4 bytes of the list end. It covers strings and sequences
    // alike, since both are written by stringBodyWrite.
    return collectionSize(type) + extParamSize(4) + 4u;
}

// A library holds elements, an element may be a module, and a module holds a library again, so
// size and reading functions call each other in a circle and must be declared ahead. The depth
// argument is what ends that circle on received data.
QN_UINT32 libraryGetSize(const TypeLibraryImpl* library, QN_UINT32 offset);
QN_INT32 libraryDeserialize(TypeLibraryImpl* library, CDRDeserializer* cdr, QN_UINT32 depth);
QN_INT32 elementDeserialize(TypeLibraryElement* element, CDRDeserializer* cdr, QN_UINT32 depth);
QN_INT32 moduleDeserialize(ModuleElement* module, CDRDeserializer* cdr, QN_UINT32 depth);

QN_UINT32 moduleGetSize(const ModuleElement* module)
{
    // The name stands first, so the library is sized from the offset where the name ends and not
    // from zero, and its alignment padding comes out right.
    const QN_UINT32 name = nameSize(module->m_name, 0);
    return name + libraryGetSize(module->m_library, name);
}

// Body size of an element (0 for kinds without a body parameter) and the id
// of that body parameter.
QN_UINT32 elementBodySize(const TypeLibraryElement* e, QN_UINT32* paramId)
{
    // The ids set here have to match the ones TypeLibrarySerialize writes and elementDeserialize
    // accepts. libraryGetSize takes an id of 0 to mean that no body parameter is written.
    switch (e->m_d) {
    case QNALIAS_TYPE_ELEMENT:
        *paramId = 1;
        return QNAliasTypeGetSize(&e->m_u.m_aliasType);
    case QNARRAY_TYPE_ELEMENT:
        *paramId = 3;
        return QNArrayTypeGetSize(&e->m_u.m_arrayType);
    case QNENUMERATION_TYPE_ELEMENT:
        *paramId = 5;
        return EnumerationTypeGetSize(&e->m_u.m_enumerationType);
    case QNSEQUENCE_TYPE_ELEMENT:
        *paramId = 7;
        return stringBodySize(&e->m_u.m_sequenceType);
    case QNSTRING_TYPE_ELEMENT:
        *paramId = 8;
        return stringBodySize(&e->m_u.m_stringType);
    case QNSTRUCTURE_TYPE_ELEMENT:
        *paramId = 9;
        return StructTypeGetSize(&e->m_u.m_structureType);
    case QNUNION_TYPE_ELEMENT:
        *paramId = 10;
        return UnionTypeGetSize(&e->m_u.m_unionType);
    case QNMODULE_ELEMENT:
        *paramId = 100;
        return moduleGetSize(&e->m_u.m_mod);
    default:
        *paramId = 0;
        return 0;
    }
}

QN_UINT32 libraryGetSize(const TypeLibraryImpl* library, QN_UINT32 offset)
{
    // Covers the padding in front of the count and the count itself: at offset 6 that is 2 + 4 = 6
    // bytes. A missing library is written as a count of zero, so it has this size as well.
    QN_UINT32 size = alignUp(offset, 4) - offset + 4u;
    if (library == NULL) {
        return size;
    }
    for (DDS_ULong i = 0; i < library->m_element._length; ++i) {
        const TypeLibraryElement* e = TypeLibraryElementSeq_get_reference(&library->m_element, i);
        QN_UINT32 paramId = 0;
        const QN_UINT32 body = elementBodySize(e, &paramId);
        // Per element: 8 bytes for the kind parameter (short header and a 32-bit value), 4 for the
        // list end, and the body in an extended parameter. A body of 40 bytes gives 8 + 4 + 52 =
        // 64.
        size += 8u + 4u + (paramId != 0 ? extParamSize(body) : 0u);
    }
    return size;
}

/* ------------------------------------------------------------- bodies */

QN_INT32 collectionWrite(const QNCollectionType* type, CDRSerializer* cdr)
{
    // Writes the type part and adds the collection's own ids 100 and 101, but no list end. The
    // list stays open on purpose, because strings, sequences and arrays each add their bound under
    // id 200 before closing it.
    if (BaseTypeSerialize(type, cdr) < 0) {
        TO_LOG_ERROR("serialize parent failed.");
        return -1;
    }
    if (putLoggedParam(cdr, 100, "serialize element type header failed.", "serialize element type failed.",
                       [&] { return TypeIdSerialize(&type->m_elementType, cdr) == 0; }) < 0) {
        return -2;
    }
    if (putLoggedParam(cdr, 101, "serialize element shared header failed.", "serialize element shared element failed.",
                       [&] { return put8(cdr, type->m_elementShared ? 1 : 0); }) < 0) {
        return -3;
    }
    return 0;
}

QN_INT32 stringBodyWrite(const QNCollectionType* type, QN_UINT32 bound, CDRSerializer* cdr)
{
    // Serves both strings and sequences. Their bounds sit in different records, so the bound comes
    // as an argument of its own; on the wire the two bodies have the same layout and are told
    // apart by the parameter id around them.
    if (CollectionTypeSerialize(type, cdr) < 0) {
        TO_LOG_ERROR("serialize string parent collection failed.");
        return -1;
    }
    if (putLoggedParam(cdr, 200, "serialize bound header failed.", "serialize bound failed.",
                       [&] { return put32(cdr, bound); }) < 0) {
        return -2;
    }
    if (!putListEnd(cdr)) {
        TO_LOG_ERROR("serialize parameter list end failed.");
        return -3;
    }
    return 0;
}

// The type part inside a body list: ids 0 and 1. 1 when h is not one of them.
QN_INT32 readTypePart(QNType* type, CDRDeserializer* cdr, const Header& h)
{
    // Answers in three ways: 0 when the id was handled, negative on failure, and 1 when the id
    // belongs to the caller. Callers therefore return the result at once when it is 0 or less and
    // look at their own ids otherwise.
    if (h.id == 0) {
        if (TypeProperyDeserialize(&type->m_property, cdr) < 0) {
            TO_LOG_ERROR("deserialize type property failed.");
            return -1;
        }
        return 0;
    }
    if (h.id == 1) {
        if (AnnotationTypeMemberDeserialize(&type->m_annotation, cdr) < 0) {
            TO_LOG_ERROR("deserialize annotation member failed.");
            return -1;
        }
        return 0;
    }
    return 1;
}

QN_INT32 stringBodyRead(QNCollectionType* type, QN_UINT32* bound, CDRDeserializer* cdr)
{
    return readList(cdr, "deserialize parameter header failed.", [&](const Header& h) -> QN_INT32 {
        // The parameters are taken in the order in which they arrive, and none is required. A body
        // without id 200, for example, leaves the bound as the element initializer left it.
        const QN_INT32 t = readTypePart(type, cdr, h);
        if (t <= 0) {
            return t;
        }
        switch (h.id) {
        case 100:
            if (TypeIdDeserialize(&type->m_elementType, cdr) < 0) {
                TO_LOG_ERROR("deserialize element type failed.");
                return -1;
            }
            break;
        case 101: {
            QN_UINT8 shared = 0;
            if (!get8(cdr, &shared)) {
                TO_LOG_ERROR("deserialize element shared element failed.");
                return -1;
            }
            // Any nonzero byte is stored as the one true value, so later comparisons with the
            // constant hold.
            type->m_elementShared = shared != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
            break;
        }
        case 200:
            if (!get32(cdr, bound)) {
                TO_LOG_ERROR("deserialize bound failed.");
                return -1;
            }
            break;
        default:
            break;
        }
        return 0;
    });
}

QN_INT32 moduleWrite(const ModuleElement* module, CDRSerializer* cdr)
{
    // Unlike the other bodies this is no parameter list: the name and the library follow each
    // other directly and no end marker is written. moduleDeserialize must therefore read them in
    // this same order.
    if (!putName(cdr, module->m_name)) {
        TO_LOG_ERROR("serialize module object name failed.");
        return -1;
    }
    if (TypeLibrarySerialize(module->m_library, cdr) < 0) {
        TO_LOG_ERROR("serialize module library failed.");
        return -2;
    }
    return 0;
}

// Frees a library and its elements.
void libraryRelease(TypeLibraryImpl* library)
{
    // The elements are torn down before the block is returned, and an element that is a module
    // comes back here for its own library. No holders are counted, so it suits a library that has
    // one owner; a library that may be shared goes through TypeObjectFactoryDeleteTypeObject.
    if (library != NULL) {
        TypeLibraryElementSeq_finalize(&library->m_element);
        QNDealloc(NULL, library);
    }
}

TypeLibraryImpl* libraryNew()
{
    // Returns NULL when memory is short. Otherwise the element sequence is already initialized, so
    // the new library can be filled or passed to libraryRelease straight away.
    TypeLibraryImpl* library = static_cast<TypeLibraryImpl*>(QNMalloc(NULL, sizeof(TypeLibraryImpl)));
    if (library != NULL) {
        TypeLibraryElementSeq_initialize(&library->m_element);
    }
    return library;
}

const TypeObjectTypeId* ownTypeId(const TypeLibraryElement* e)
{
    // NULL for modules and other kinds that have no type part, so a caller must either check the
    // result or have tested the kind first, as findType does. The const_cast only reuses the
    // non-const accessor; nothing is written through it.
    const QNType* t = TypeLibraryElementBaseType(const_cast<TypeLibraryElement*>(e));
    return t != NULL ? &t->m_property.m_typeId : NULL;
}

TypeLibraryElement* findType(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId, QN_UINT32 depth)
{
    if (library == NULL || typeId == NULL) {
        return NULL;
    }
    if (depth > kMaxRecursion) {
        TO_LOG_ERROR("type library nesting deeper than %u.", kMaxRecursion);
        return NULL;
    }
    // Goes through the elements in order and descends into a module when it meets one, so the
    // first match wins. The result points into the library and stays usable only as long as the
    // library is neither released nor has its elements moved by growth.
    for (DDS_ULong i = 0; i < library->m_element._length; ++i) {
        TypeLibraryElement* e = TypeLibraryElementSeq_get_reference(&library->m_element, i);
        switch (e->m_d) {
        case QNENUMERATION_TYPE_ELEMENT:
        case QNALIAS_TYPE_ELEMENT:
        case QNARRAY_TYPE_ELEMENT:
        case QNSEQUENCE_TYPE_ELEMENT:
        case QNSTRING_TYPE_ELEMENT:
        case QNUNION_TYPE_ELEMENT:
        case QNSTRUCTURE_TYPE_ELEMENT:
            if (TypeIdCompare(ownTypeId(e), typeId) == 0) {
                return e;
            }
            break;
        case QNMODULE_ELEMENT: {
            TypeLibraryElement* hit = findType(e->m_u.m_mod.m_library, typeId, depth + 1);
            if (hit != NULL) {
                return hit;
            }
            break;
        }
        // An element of a kind not handled above ends the search of this library, even when later
        // elements could match. Inside a module the NULL only means no hit there, and the outer
        // loop goes on with its next element.
        default:
            TO_LOG_ERROR("type(%d) of TypeLibraryElement out of range.", static_cast<int>(e->m_d));
            return NULL;
        }
    }
    return NULL;
}

}  // namespace

/* ------------------------------------------------------------- sequences */

QNDDS_SEQUENCE_DEFINE_BYTES(QNAnnotationUsageMemberSeq, QNAnnotationUsageMember)
QNDDS_SEQUENCE_ASSIGN_DEFINE(QNAnnotationUsageMemberSeq)
QNDDS_SEQUENCE_DEFINE_ELEMENT(QNAnnotationUsageSeq, QNAnnotationUsage, QNAnnotationUsageInitialize,
                              QNAnnotationUsageCopyEx, QNAnnotationUsageFinalize)
QNDDS_SEQUENCE_ASSIGN_DEFINE(QNAnnotationUsageSeq)
QNDDS_SEQUENCE_DEFINE_BYTES(QNEnumeratedConstantSeq, QNEnumeratedConstant)
QNDDS_SEQUENCE_ASSIGN_DEFINE(QNEnumeratedConstantSeq)
QNDDS_SEQUENCE_DEFINE_ELEMENT(QNMemberSeq, QNMember, QNMemberInitialize, QNMemberCopyEx, QNMemberFinalize)
QNDDS_SEQUENCE_ASSIGN_DEFINE(QNMemberSeq)
QNDDS_SEQUENCE_DEFINE_ELEMENT(QNUnionMemberSeq, QNUnionMember, QNUnionMemberInitialize, QNUnionMemberCopyEx,
                              QNUnionMemberFinalize)
QNDDS_SEQUENCE_ASSIGN_DEFINE(QNUnionMemberSeq)
QNDDS_SEQUENCE_DEFINE_ELEMENT(TypeLibraryElementSeq, TypeLibraryElement, TypeLibraryElementInitialize,
                              TypeLibraryElementCopyEx, TypeLibraryElementFinalize)
QNDDS_SEQUENCE_ASSIGN_DEFINE(TypeLibraryElementSeq)

/* ------------------------------------------------------------- element hooks */

static void typeInitialize(QNType* type)
{
    // Clears only the plain fields. The annotation sequence has state of its own and must be set
    // up by its initializer, not by zeroing it.
    memset(&type->m_property, 0, sizeof(type->m_property));
    QNAnnotationUsageSeq_initialize(&type->m_annotation);
}

DDS_Boolean TypeLibraryElementInitialize(TypeLibraryElement* element, QNMemPool*, DDS_Boolean)
{
    if (element == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    // Names, ids and scalars start cleared too: an element read from the wire
    // may lack any of its parameters and is still printed or converted.
    memset(static_cast<void*>(element), 0, sizeof(*element));
    // Each branch is initialized, not just the one that m_d selects, because the kind is not known
    // yet: from the wire it arrives as one parameter among others, possibly after the body.
    // TypeLibraryElementFinalize releases the branches in the same way without looking at m_d, so
    // both must list the same sequences.
    TypeLibraryElementUnion& u = element->m_u;
    typeInitialize(&u.m_aliasType);
    typeInitialize(&u.m_enumerationType);
    QNEnumeratedConstantSeq_initialize(&u.m_enumerationType.m_constant);
    typeInitialize(&u.m_arrayType);
    DDS_ULongSeq_initialize(&u.m_arrayType.m_bound);
    typeInitialize(&u.m_sequenceType);
    typeInitialize(&u.m_stringType);
    typeInitialize(&u.m_structureType);
    QNMemberSeq_initialize(&u.m_structureType.m_member);
    typeInitialize(&u.m_unionType);
    QNUnionMemberSeq_initialize(&u.m_unionType.m_member);
    u.m_mod.m_name[0] = '\0';
    u.m_mod.m_library = NULL;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean TypeLibraryElementFinalize(TypeLibraryElement* element, QNMemPool*, DDS_Boolean)
{
    if (element == NULL) {
        return DDS_BOOLEAN_TRUE;
    }
    // Does not depend on m_d, since received data can fill one branch and name another as the
    // kind. A sequence added to one of the records has to be added here and in the initializer, or
    // its memory is lost.
    TypeLibraryElementUnion& u = element->m_u;
    QNAnnotationUsageSeq_finalize(&u.m_aliasType.m_annotation);
    QNAnnotationUsageSeq_finalize(&u.m_enumerationType.m_annotation);
    QNEnumeratedConstantSeq_finalize(&u.m_enumerationType.m_constant);
    QNAnnotationUsageSeq_finalize(&u.m_arrayType.m_annotation);
    DDS_ULongSeq_finalize(&u.m_arrayType.m_bound);
    QNAnnotationUsageSeq_finalize(&u.m_sequenceType.m_annotation);
    QNAnnotationUsageSeq_finalize(&u.m_stringType.m_annotation);
    QNAnnotationUsageSeq_finalize(&u.m_structureType.m_annotation);
    QNMemberSeq_finalize(&u.m_structureType.m_member);
    QNAnnotationUsageSeq_finalize(&u.m_unionType.m_annotation);
    QNUnionMemberSeq_finalize(&u.m_unionType.m_member);
    if (u.m_mod.m_library != NULL) {
        libraryRelease(u.m_mod.m_library);
        // Cleared so that finalizing the same element a second time finds no library to release.
        // TypeObjectFactoryDeleteTypeObject finalizes the elements itself before it releases the
        // library around them.
        u.m_mod.m_library = NULL;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean TypeLibraryElementCopyEx(TypeLibraryElement* dst, const TypeLibraryElement* src, QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    // Needed for modules above all: the code below releases the target's library before it copies
    // from the source's, which would destroy the source if both were the same element.
    if (dst == src) {
        return DDS_BOOLEAN_TRUE;
    }
    // Only the branch selected by the source's kind is copied. The other branches of dst keep what
    // they held, so dst must be an initialized element. The kind is set first and stays changed
    // even when the copy then fails.
    dst->m_d = src->m_d;
    switch (src->m_d) {
    case QNALIAS_TYPE_ELEMENT:
        dst->m_u.m_aliasType = src->m_u.m_aliasType;
        return DDS_BOOLEAN_TRUE;
    case QNENUMERATION_TYPE_ELEMENT:
        dst->m_u.m_enumerationType = src->m_u.m_enumerationType;
        return DDS_BOOLEAN_TRUE;
    case QNARRAY_TYPE_ELEMENT:
        dst->m_u.m_arrayType = src->m_u.m_arrayType;
        return DDS_BOOLEAN_TRUE;
    case QNSEQUENCE_TYPE_ELEMENT:
        dst->m_u.m_sequenceType = src->m_u.m_sequenceType;
        return DDS_BOOLEAN_TRUE;
    case QNSTRING_TYPE_ELEMENT:
        dst->m_u.m_stringType = src->m_u.m_stringType;
        return DDS_BOOLEAN_TRUE;
    case QNSTRUCTURE_TYPE_ELEMENT:
        dst->m_u.m_structureType = src->m_u.m_structureType;
        return DDS_BOOLEAN_TRUE;
    case QNUNION_TYPE_ELEMENT:
        dst->m_u.m_unionType = src->m_u.m_unionType;
        return DDS_BOOLEAN_TRUE;
    case QNBITSET_TYPE_ELEMENT:
    case QNMAP_TYPE_ELEMENT:
    case QNANNOTATION_TYPE_ELEMENT:
        return DDS_BOOLEAN_FALSE;
    case QNMODULE_ELEMENT: {
        // Copies the whole array and then forces the last byte to NUL, so the name is terminated
        // whatever the source held.
        memcpy(dst->m_u.m_mod.m_name, src->m_u.m_mod.m_name, QNTYPEOBJECT_NAME_SIZE);
        dst->m_u.m_mod.m_name[QNTYPEOBJECT_NAME_SIZE - 1] = '\0';
        // A slot copied into before holds a library of its own.
        libraryRelease(dst->m_u.m_mod.m_library);
        // The copy gets a library of its own even if the source has none; in that case it stays
        // empty and the copy succeeds.
        dst->m_u.m_mod.m_library = libraryNew();
        if (dst->m_u.m_mod.m_library == NULL) {
            TO_LOG_ERROR("malloc for TypeLibrary failed.");
            return DDS_BOOLEAN_FALSE;
        }
        if (src->m_u.m_mod.m_library == NULL) {
            return DDS_BOOLEAN_TRUE;
        }
        // Copying the sequence runs this same element copy for each entry, so nested modules are
        // duplicated level by level and source and copy share no library.
        return TypeLibraryElementSeq_copy(&dst->m_u.m_mod.m_library->m_element,
                                          &src->m_u.m_mod.m_library->m_element) != NULL
                   ? DDS_BOOLEAN_TRUE
                   : DDS_BOOLEAN_FALSE;
    }
    default:
        return DDS_BOOLEAN_TRUE;
    }
}

DDS_Boolean TypeLibraryElementCopy(TypeLibraryElement* dst, const TypeLibraryElement* src)
{
    return TypeLibraryElementCopyEx(dst, src, NULL);
}

DDS_Boolean QNMemberInitialize(QNMember* member, QNMemPool*, DDS_Boolean)
{
    if (member == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    // As with the type part, only the plain fields may be zeroed; the annotation sequence that
    // follows is set up separately.
    memset(&member->m_property, 0, sizeof(member->m_property));
    QNAnnotationUsageSeq_initialize(&member->m_annotation);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QNMemberFinalize(QNMember* member, QNMemPool*, DDS_Boolean)
{
    if (member != NULL) {
        QNAnnotationUsageSeq_finalize(&member->m_annotation);
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QNMemberCopyEx(QNMember* dst, const QNMember* src, QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    // The property is copied before the annotations, which may need memory. On failure dst
    // therefore holds the new property with incomplete annotations and should be finalized or
    // copied again, not used.
    dst->m_property = src->m_property;
    return QNAnnotationUsageSeq_copy(&dst->m_annotation, &src->m_annotation) != NULL ? DDS_BOOLEAN_TRUE
                                                                                   : DDS_BOOLEAN_FALSE;
}

DDS_Boolean QNMemberCopy(QNMember* dst, const QNMember* src)
{
    return QNMemberCopyEx(dst, src, NULL);
}

DDS_Boolean QNUnionMemberInitialize(QNUnionMember* member, QNMemPool* pool, DDS_Boolean allocMemory)
{
    // The common member part is set up first and refuses a null pointer, so the labels are reached
    // only with a valid member. The finalizer goes in the opposite order.
    if (!QNMemberInitialize(member, pool, allocMemory)) {
        return DDS_BOOLEAN_FALSE;
    }
    DDS_ULongSeq_initialize(&member->m_label);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QNUnionMemberFinalize(QNUnionMember* member, QNMemPool* pool, DDS_Boolean deletePointer)
{
    if (member != NULL) {
        DDS_ULongSeq_finalize(&member->m_label);
        QNMemberFinalize(member, pool, deletePointer);
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QNUnionMemberCopyEx(QNUnionMember* dst, const QNUnionMember* src, QNMemPool* pool)
{
    // The null checks for both pointers lie in QNMemberCopyEx, so this call has to come before the
    // labels are touched.
    if (!QNMemberCopyEx(dst, src, pool)) {
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_ULongSeq_copy(&dst->m_label, &src->m_label) != NULL ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean QNUnionMemberCopy(QNUnionMember* dst, const QNUnionMember* src)
{
    return QNUnionMemberCopyEx(dst, src, NULL);
}

DDS_Boolean QNAnnotationUsageInitialize(QNAnnotationUsage* usage, QNMemPool*, DDS_Boolean)
{
    if (usage == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    // A usage carries no content on the wire, so a received one keeps this state: no type and no
    // members.
    setNoType(&usage->m_typeId);
    QNAnnotationUsageMemberSeq_initialize(&usage->m_member);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QNAnnotationUsageFinalize(QNAnnotationUsage* usage, QNMemPool*, DDS_Boolean)
{
    if (usage != NULL) {
        QNAnnotationUsageMemberSeq_finalize(&usage->m_member);
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QNAnnotationUsageCopyEx(QNAnnotationUsage* dst, const QNAnnotationUsage* src, QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    dst->m_typeId = src->m_typeId;
    return QNAnnotationUsageMemberSeq_copy(&dst->m_member, &src->m_member) != NULL ? DDS_BOOLEAN_TRUE
                                                                                 : DDS_BOOLEAN_FALSE;
}

DDS_Boolean QNAnnotationUsageCopy(QNAnnotationUsage* dst, const QNAnnotationUsage* src)
{
    return QNAnnotationUsageCopyEx(dst, src, NULL);
}

/* ------------------------------------------------------------- ids and lookups */

DDS_Boolean TypeIdIsPrimitiveType(const TypeObjectTypeId* typeId)
{
    // The test is signed, so a negative kind also counts as primitive here, while
    // idIsPrimitiveOnWire sends it the other way. Callers that use the kind as an index must test
    // for negative values themselves, as primitiveCode and printType do.
    return typeId != NULL && typeId->m_d <= 13 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

QN_INT32 TypeIdCompare(const TypeObjectTypeId* id1, const TypeObjectTypeId* id2)
{
    // Orders by kind first. Kinds are 16-bit, so their difference fits the result: 3 against 5
    // gives -2. Callers in this unit use the result mostly as equal or not equal.
    if (id1->m_d != id2->m_d) {
        return static_cast<QN_INT32>(id1->m_d) - static_cast<QN_INT32>(id2->m_d);
    }
    if (!idIsPrimitiveOnWire(id1)) {
        // The 64-bit values are compared and not subtracted, because the difference could overflow
        // or lose its high bits in the 32-bit result.
        const QN_INT64 a = id1->m_u.m_constructedTypId;
        const QN_INT64 b = id2->m_u.m_constructedTypId;
        return a == b ? 0 : (a > b ? 1 : -1);
    }
    return static_cast<QN_INT32>(id1->m_u.m_primitiveTypeId) - static_cast<QN_INT32>(id2->m_u.m_primitiveTypeId);
}

QN_INT32 TypeLibraryElementCompare(const TypeLibraryElement* e1, const TypeLibraryElement* e2)
{
    // Elements of the same kind are compared by their ids alone, not by content. That is enough
    // because finishElement derives the id from the serialized content.
    if (e1->m_d != e2->m_d) {
        return e1->m_d - e2->m_d;
    }
    switch (e1->m_d) {
    case QNENUMERATION_TYPE_ELEMENT:
    case QNALIAS_TYPE_ELEMENT:
    case QNARRAY_TYPE_ELEMENT:
    case QNSEQUENCE_TYPE_ELEMENT:
    case QNSTRING_TYPE_ELEMENT:
    case QNUNION_TYPE_ELEMENT:
    case QNSTRUCTURE_TYPE_ELEMENT:
        return TypeIdCompare(ownTypeId(e1), ownTypeId(e2));
    case QNBITSET_TYPE_ELEMENT:
    case QNMAP_TYPE_ELEMENT:
    case QNANNOTATION_TYPE_ELEMENT:
    case QNMODULE_ELEMENT:
        // These kinds have no type id to compare, so they count as different even from themselves.
        // As a result AddElementToTypeLibrary appends a module each time and finds no duplicate.
        return -1;
    default:
        return 0;
    }
}

TypeLibraryElement* FindTypeInTypeLibrary(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId)
{
    return findType(library, typeId, 0);
}

QN_INT32 AddElementToTypeLibrary(const TypeLibraryElement* element, TypeLibraryImpl* library)
{
    TypeLibraryElementSeq* seq = &library->m_element;
    // A type that is reached by several members is converted each time but stored once: the equal
    // id is found here and the call reports success without adding anything. The search is linear
    // in the number of elements.
    for (DDS_ULong i = 0; i < seq->_length; ++i) {
        if (TypeLibraryElementCompare(TypeLibraryElementSeq_get_reference(seq, i), element) == 0) {
            return 0;
        }
    }
    if (seq->_length == seq->_maximum) {
        // The room doubles when it is used up, 0, 1, 2, 4 and so on. Growing may move the
        // elements, so pointers into the library must not be kept across this call.
        const DDS_ULong newMax = seq->_length == 0 ? 1 : seq->_length * 2;
        if (!TypeLibraryElementSeq_set_maximum(seq, newMax)) {
            TO_LOG_ERROR("set maximum failed(%d).", static_cast<int>(newMax));
            return -1;
        }
    }
    // Stores a copy, so the caller keeps its element and still has to finalize it. The conversion
    // steps depend on this, as their scratch element goes away right after.
    if (!TypeLibraryElementSeq_append(seq, element)) {
        TO_LOG_ERROR("append element failed.");
        return -2;
    }
    return 0;
}

QNType* TypeLibraryElementBaseType(TypeLibraryElement* element)
{
    if (element == NULL) {
        return NULL;
    }
    // The result points into the element itself and shares its lifetime. NULL means that the kind
    // has no common type part, which holds for modules, bitsets, maps, annotations and unknown
    // values.
    TypeLibraryElementUnion& u = element->m_u;
    switch (element->m_d) {
    case QNENUMERATION_TYPE_ELEMENT:
        return &u.m_enumerationType;
    case QNALIAS_TYPE_ELEMENT:
        return &u.m_aliasType;
    case QNARRAY_TYPE_ELEMENT:
        return &u.m_arrayType;
    case QNSEQUENCE_TYPE_ELEMENT:
        return &u.m_sequenceType;
    case QNSTRING_TYPE_ELEMENT:
        return &u.m_stringType;
    case QNUNION_TYPE_ELEMENT:
        return &u.m_unionType;
    case QNSTRUCTURE_TYPE_ELEMENT:
        return &u.m_structureType;
    default:
        return NULL;
    }
}

/* ------------------------------------------------------------- type ids and properties */

QN_INT32 TypeIdSerialize(const TypeObjectTypeId* typeId, CDRSerializer* cdr)
{
    // The kind goes first because the reader decides by it whether 2 or 8 bytes follow.
    if (!put16(cdr, static_cast<QN_UINT16>(typeId->m_d))) {
        TO_LOG_ERROR("serialize typeid's descrimination failed.");
        return -1;
    }
    if (idIsPrimitiveOnWire(typeId)) {
        if (!put16(cdr, static_cast<QN_UINT16>(typeId->m_u.m_primitiveTypeId))) {
            TO_LOG_ERROR("serialize primitive typeid failed.");
            return -2;
        }
        return 0;
    }
    if (!CDRSerializerPutUntype(cdr, &typeId->m_u.m_constructedTypId, 8)) {
        TO_LOG_ERROR("serialize constructedType typeid failed.");
        return -3;
    }
    return 0;
}

QN_INT32 TypeIdDeserialize(TypeObjectTypeId* typeId, CDRDeserializer* cdr)
{
    QN_INT16 kind = 0;
    if (!get16(cdr, &kind)) {
        TO_LOG_ERROR("deserialize typeid's descrimination failed.");
        return -1;
    }
    // The value is cleared and the kind stored before the value is read, since idIsPrimitiveOnWire
    // needs the received kind. If the value then cannot be read, the id is left with that kind and
    // the value zero.
    typeId->m_u.m_constructedTypId = 0;
    typeId->m_d = kind;
    if (idIsPrimitiveOnWire(typeId)) {
        if (!get16(cdr, &typeId->m_u.m_primitiveTypeId)) {
            TO_LOG_ERROR("deserialize primitive typeid failed.");
            return -2;
        }
        return 0;
    }
    if (!CDRDeserializerGetUntype(cdr, &typeId->m_u.m_constructedTypId, 8)) {
        TO_LOG_ERROR("deserialize constructedType typeid failed.");
        return -3;
    }
    return 0;
}

QN_UINT32 TypeIdGetSize(const TypeObjectTypeId* typeId, QN_UINT32 offset)
{
    // The size depends on the offset because the 64-bit value is aligned to 8. At offset 0 a
    // constructed id takes 16 bytes: 2 for the kind, 6 of padding, 8 for the value. At offset 2 it
    // takes 14, and a primitive one takes 4 at either place.
    const QN_UINT32 kindAt = alignUp(offset, 2);
    if (idIsPrimitiveOnWire(typeId)) {
        return kindAt + 4u - offset;
    }
    return alignUp(kindAt + 2u, 8) + 8u - offset;
}

QN_INT32 TypeProperySerialize(const QNTypeProperty* property, CDRSerializer* cdr)
{
    // The three fields follow each other without headers of their own, so the reader and
    // TypeProperyGetSize must keep this order: flag, id, name.
    if (!put16(cdr, property->m_flag)) {
        TO_LOG_ERROR("serialize type property member flag failed.");
        return -1;
    }
    if (TypeIdSerialize(&property->m_typeId, cdr) < 0) {
        TO_LOG_ERROR("serialize type property member type id failed.");
        return -2;
    }
    if (!putName(cdr, property->m_name)) {
        TO_LOG_ERROR("serialize type property member object name failed.");
        return -3;
    }
    return 0;
}

// Stops at the first field that fails and leaves the earlier ones filled in. The caller drops the
// whole object then, so nothing is set back here.
QN_INT32 TypeProperyDeserialize(QNTypeProperty* property, CDRDeserializer* cdr)
{
    if (!get16(cdr, &property->m_flag)) {
        TO_LOG_ERROR("deserialize type property member flag failed.");
        return -1;
    }
    if (TypeIdDeserialize(&property->m_typeId, cdr) < 0) {
        TO_LOG_ERROR("deserialize type property member type id failed.");
        return -2;
    }
    if (!getName(cdr, property->m_name)) {
        TO_LOG_ERROR("deserialize type property member object name failed.");
        return -3;
    }
    return 0;
}

QN_UINT32 TypeProperyGetSize(const QNTypeProperty* property)
{
    // The id starts at offset 2, behind the flag. A primitive one ends at 2 + 4 = 6 and a
    // constructed one at 2 + 14 = 16; the name is sized from that point.
    const QN_UINT32 afterId = 2u + TypeIdGetSize(&property->m_typeId, 2);
    return afterId + nameSize(property->m_name, afterId);
}

QN_INT32 QNMemberPropertySerialize(const QNMemberProperty* property, CDRSerializer* cdr)
{
    if (!put16(cdr, property->m_flag)) {
        TO_LOG_ERROR("serialize member flag failed.");
        return -1;
    }
    // The member id is a 32-bit value behind a 16-bit flag, so two bytes of padding lie between
    // them. They are part of the 8 that QNMemberPropertyGetSize starts with.
    if (!put32(cdr, static_cast<QN_UINT32>(property->m_memberId))) {
        TO_LOG_ERROR("serialize member member id failed.");
        return -2;
    }
    if (TypeIdSerialize(&property->m_typeId, cdr) < 0) {
        TO_LOG_ERROR("serialize member type id failed.");
        return -3;
    }
    if (!putName(cdr, property->m_name)) {
        TO_LOG_ERROR("serialize member object name failed.");
        return -4;
    }
    return 0;
}

QN_INT32 QNMemberPropertyDeserialize(QNMemberProperty* property, CDRDeserializer* cdr)
{
    if (!get16(cdr, &property->m_flag)) {
        TO_LOG_ERROR("deserialize member flag failed.");
        return -1;
    }
    if (!get32(cdr, &property->m_memberId)) {
        TO_LOG_ERROR("deserialize member member id failed.");
        return -2;
    }
    if (TypeIdDeserialize(&property->m_typeId, cdr) < 0) {
        TO_LOG_ERROR("deserialize member type id failed.");
        return -3;
    }
    if (!getName(cdr, property->m_name)) {
        TO_LOG_ERROR("deserialize member object name failed.");
        return -4;
    }
    return 0;
}

QN_UINT32 QNMemberPropertyGetSize(const QNMemberProperty* property)
{
    // The 8 is the flag (2), padding (2) and member id (4). The type id then ends at 12 when it is
    // primitive and at 24 when it is constructed, because its 64-bit value moves up to offset 16.
    const QN_UINT32 afterId = 8u + TypeIdGetSize(&property->m_typeId, 8);
    return afterId + nameSize(property->m_name, afterId);
}

/* ------------------------------------------------------------- type part and annotations */

QN_INT32 BaseTypeSerialize(const QNType* type, CDRSerializer* cdr)
{
    // Writes ids 0 and 1 and leaves the list open, so that each kind of type can add its own
    // parameters from 100 upward and then close it.
    if (putLoggedParam(cdr, 0, "serialize type property header failed.", "serialize type property failed.",
                       [&] { return TypeProperySerialize(&type->m_property, cdr) == 0; }) < 0) {
        return -1;
    }
    return putAnnotations(cdr, &type->m_annotation) < 0 ? -2 : 0;
}

QN_UINT32 BaseTypeGetSize(const QNType* type)
{
    // The second term is the annotation count. It is the same for any number of usages, as they
    // take no bytes.
    return extParamSize(TypeProperyGetSize(&type->m_property)) + extParamSize(4);
}

QN_INT32 AnnotationTypeMemberDeserialize(QNAnnotationUsageSeq* annotation, CDRDeserializer* cdr)
{
    // Usages consume no bytes, so only the cap bounds their count.
    return readCounted(cdr, annotation, TO_SEQ_OPS(QNAnnotationUsageSeq, QNAnnotationUsage), 0, kMaxAnnotations,
                       "deserialize annotation length failed.", "ensure annotation usage sequence length failed(%d).",
                       "deserialize annotation(%d) failed.",
                       [&](QNAnnotationUsage* u) { return AnnotationUsageDeserialize(u, cdr); });
}

QN_INT32 AnnotationUsageSerialize(const QNAnnotationUsage*, CDRSerializer*)
{
    // Nothing of a usage reaches the wire; just the number of usages does. Type ids are hashed
    // from the same bytes, so two types that differ only in the content of their annotations get
    // the same id, while a different number of them changes it.
    return 0;
}

QN_INT32 AnnotationUsageDeserialize(QNAnnotationUsage*, CDRDeserializer*)
{
    // Leaves the usage as the sequence set it up. If this ever reads bytes, the minimum of 0 per
    // item in AnnotationTypeMemberDeserialize, the writer and the size functions have to change
    // with it.
    return 0;
}

QN_UINT32 AnnotationUsageGetSize(const QNAnnotationUsage*)
{
    return 0;
}

/* ------------------------------------------------------------- members */

QN_INT32 QNMemberSerialize(const QNMember* member, CDRSerializer* cdr, DDS_Boolean ignoreEnd)
{
    // Writes the property as id 0 and the annotations as id 1. A union member passes true for
    // ignoreEnd, since it still adds its labels to this same list; a struct member has the list
    // closed here.
    if (putLoggedParam(cdr, 0, "serialize member property header failed.", "serialize member property failed.",
                       [&] { return QNMemberPropertySerialize(&member->m_property, cdr) == 0; }) < 0) {
        return -1;
    }
    if (putAnnotations(cdr, &member->m_annotation) < 0) {
        return -2;
    }
    if (!ignoreEnd && !putListEnd(cdr)) {
        TO_LOG_ERROR("serialize parameter list end failed.");
        return -3;
    }
    return 0;
}

// The member property and annotation parameters of a member list; 1 for
// any other id.
static QN_INT32 readMemberPart(QNMember* member, CDRDeserializer* cdr, const Header& h)
{
    // Works like readTypePart: 1 hands the id back to the caller, which lets struct and union
    // members share this part of their lists.
    if (h.id == 0) {
        if (QNMemberPropertyDeserialize(&member->m_property, cdr) < 0) {
            TO_LOG_ERROR("deserialize member property failed.");
            return -1;
        }
        return 0;
    }
    if (h.id == 1) {
        if (AnnotationTypeMemberDeserialize(&member->m_annotation, cdr) < 0) {
            TO_LOG_ERROR("deserialize annotation length failed.");
            return -1;
        }
        return 0;
    }
    return 1;
}

QN_INT32 QNMemberDeserialize(QNMember* member, CDRDeserializer* cdr)
{
    return readList(cdr, "deserialize typeid parameter header failed.", [&](const Header& h) -> QN_INT32 {
        const QN_INT32 r = readMemberPart(member, cdr, h);
        // A struct member has no parameters beyond the common ones, so the 1 for an unknown id
        // becomes 0 and readList steps over the value.
        return r < 0 ? r : 0;
    });
}

QN_UINT32 QNMemberGetSize(const QNMember* member, DDS_Boolean ignoreEnd)
{
    // A member of primitive type named "x" has a property of 12 bytes plus a string of 4 + 2, so
    // 18, padded to 20. With the header that is 32, the annotations add 16 and the list end 4,
    // which makes 52.
    return extParamSize(QNMemberPropertyGetSize(&member->m_property)) + extParamSize(4) + (ignoreEnd ? 0u : 4u);
}

/* ------------------------------------------------------------- alias */

QN_INT32 QNAliasTypeSerialize(const QNAliasType* alias, CDRSerializer* cdr)
{
    if (BaseTypeSerialize(alias, cdr) < 0) {
        TO_LOG_ERROR("serialize parent failed.");
        return -1;
    }
    // The aliased type is written by id only. Its definition has to be found as another element of
    // the library unless it is primitive.
    if (putLoggedParam(cdr, 100, "serialize base type header failed.", "serialize base type failed.",
                       [&] { return TypeIdSerialize(&alias->m_baseType, cdr) == 0; }) < 0) {
        return -2;
    }
    if (!putListEnd(cdr)) {
        TO_LOG_ERROR("serialize parameter list end failed.");
        return -3;
    }
    return 0;
}

QN_INT32 QNAliasTypeDeserialize(QNAliasType* alias, CDRDeserializer* cdr)
{
    return readList(cdr, "deserialize typeid parameter header failed.", [&](const Header& h) -> QN_INT32 {
        // Ids 0 and 1 are finished here, so the lines below see only the alias's own ids and those
        // it does not know. The latter return 0 and are stepped over.
        const QN_INT32 t = readTypePart(alias, cdr, h);
        if (t <= 0) {
            return t;
        }
        if (h.id == 100 && TypeIdDeserialize(&alias->m_baseType, cdr) < 0) {
            TO_LOG_ERROR("deserialize base type failed.");
            return -1;
        }
        return 0;
    });
}

QN_UINT32 QNAliasTypeGetSize(const QNAliasType* alias)
{
    // The last 4 bytes are the list end: a 16-bit id and a 16-bit length.
    return BaseTypeGetSize(alias) + extParamSize(TypeIdGetSize(&alias->m_baseType, 0)) + 4u;
}

/* ------------------------------------------------------------- enumeration */

QN_INT32 QNEnumeratedConstantSerialize(const QNEnumeratedConstant* constant, CDRSerializer* cdr)
{
    // Value and name are written without a header, and the constants follow each other inside one
    // parameter. Padding between them depends on the length of the names, which is why the size
    // function takes an offset.
    if (!put32(cdr, static_cast<QN_UINT32>(constant->m_value))) {
        TO_LOG_ERROR("serialize constant value failed.");
        return -1;
    }
    if (!putName(cdr, constant->m_name)) {
        TO_LOG_ERROR("serialize constant name failed.");
        return -2;
    }
    return 0;
}

QN_INT32 QNEnumeratedConstantDeserialize(QNEnumeratedConstant* constant, CDRDeserializer* cdr)
{
    if (!get32(cdr, &constant->m_value)) {
        TO_LOG_ERROR("deserialize constant value failed.");
        return -1;
    }
    // Reads the value first, as it was written. A name that is too long or lacks its NUL fails the
    // constant and with it the whole enumeration.
    if (!getName(cdr, constant->m_name)) {
        TO_LOG_ERROR("deserialize constant name failed.");
        return -2;
    }
    return 0;
}

QN_UINT32 QNEnumeratedConstantGetSize(const QNEnumeratedConstant* constant, QN_UINT32 offset)
{
    // Constants are packed one after another, so each starts where the last name ended. At offset
    // 10 the value moves to 12 and ends at 16, and the name is sized from there. The offset is
    // taken off at the end so that padding is counted into this constant.
    const QN_UINT32 afterValue = alignUp(offset, 4) + 4u;
    return afterValue + nameSize(constant->m_name, afterValue) - offset;
}

QN_INT32 EnumerationTypeSerialize(const EnumerationType* type, CDRSerializer* cdr)
{
    // Besides the type part the list holds the bit bound under id 100 and the constants under id
    // 101. These bytes are also what GenerateTypeId hashes, so a change in their order or form
    // changes the id of every enumeration.
    if (BaseTypeSerialize(type, cdr) < 0) {
        TO_LOG_ERROR("serialize enum parent failed.");
        return -1;
    }
    if (putLoggedParam(cdr, 100, "serialize bit bound header failed.", "serialize bit bound failed.",
                       [&] { return put32(cdr, type->m_bitBound); }) < 0) {
        return -2;
    }
    if (putCountedParam(cdr, 101, type->m_constant._length, "serialize constant seq header failed.",
                        "serialize constant seq len failed.", [&](DDS_ULong i) {
                            if (QNEnumeratedConstantSerialize(
                                    QNEnumeratedConstantSeq_get_reference(&type->m_constant, i), cdr) < 0) {
                                TO_LOG_ERROR("serialize member(%d) len failed.", static_cast<int>(i));
                                return false;
                            }
                            return true;
                        }) < 0) {
        return -3;
    }
    if (!putListEnd(cdr)) {
        TO_LOG_ERROR("serialize parameter list end failed.");
        return -4;
    }
    return 0;
}

QN_INT32 EnumerationTypeDeserialize(EnumerationType* type, CDRDeserializer* cdr)
{
    return readList(cdr, "deserialize typeid parameter header failed.", [&](const Header& h) -> QN_INT32 {
        if (h.id == 0 && TypeProperyDeserialize(&type->m_property, cdr) < 0) {
            TO_LOG_ERROR("deserialize type property failed.");
            return -1;
        }
        if (h.id == 1 && AnnotationTypeMemberDeserialize(&type->m_annotation, cdr) < 0) {
            TO_LOG_ERROR("deserialize enum member failed.");
            return -1;
        }
        if (h.id == 100 && !get32(cdr, &type->m_bitBound)) {
            TO_LOG_ERROR("deserialize bit bound failed.");
            return -1;
        }
        if (h.id == 101) {
            // The 9 is the least a constant can take: 4 bytes of value, 4 of string length and 1
            // for the NUL of an empty name. A count that would need more than the unread bytes is
            // refused before memory is taken.
            return readCounted(cdr, &type->m_constant, TO_SEQ_OPS(QNEnumeratedConstantSeq, QNEnumeratedConstant), 9,
                               kMaxCount, "deserialize constant seq len failed.", "ensure enum const seq len failed(%d).",
                               "deserialize member(%d) len failed.",
                               [&](QNEnumeratedConstant* c) { return QNEnumeratedConstantDeserialize(c, cdr); });
        }
        return 0;
    });
}

QN_UINT32 EnumerationTypeGetSize(const EnumerationType* type)
{
    // Starts at 4 for the count in front, and the running sum doubles as the offset of the next
    // constant, so padding between constants is included.
    QN_UINT32 constants = 4;
    for (DDS_ULong i = 0; i < type->m_constant._length; ++i) {
        constants += QNEnumeratedConstantGetSize(QNEnumeratedConstantSeq_get_reference(&type->m_constant, i),
                                                 constants);
    }
    return BaseTypeGetSize(type) + extParamSize(4) + extParamSize(constants) + 4u;
}

/* ------------------------------------------------------------- collections */

QN_INT32 CollectionTypeSerialize(const QNCollectionType* type, CDRSerializer* cdr)
{
    return collectionWrite(type, cdr);
}

QN_UINT32 CollectionTypeGetSize(const QNCollectionType* type)
{
    return collectionSize(type);
}

QN_INT32 StringTypeSerialize(const QNStringType* type, CDRSerializer* cdr)
{
    // The body is shared with sequences; only the record that supplies the bound differs.
    return stringBodyWrite(type, type->m_bound, cdr);
}

QN_INT32 StringTypeDeserialize(QNStringType* type, CDRDeserializer* cdr)
{
    return stringBodyRead(type, &type->m_bound, cdr);
}

QN_UINT32 StringTypeGetSize(const QNStringType* type)
{
    return stringBodySize(type);
}

QN_INT32 QNArrayTypeSerialize(const QNArrayType* type, CDRSerializer* cdr)
{
    if (CollectionTypeSerialize(type, cdr) < 0) {
        TO_LOG_ERROR("serialize array parent collection failed.");
        return -1;
    }
    // Arrays use the same id 200 as strings and sequences for their bound, but the value is a
    // counted list with one word per dimension. The array reader must therefore not be exchanged
    // for stringBodyRead.
    if (putWords(cdr, 200, &type->m_bound, "serialize bound header failed.", "serialize boundSeq length failed.",
                 "serialize bound(%d) length failed.") < 0) {
        return -2;
    }
    if (!putListEnd(cdr)) {
        TO_LOG_ERROR("serialize parameter list end failed.");
        return -3;
    }
    return 0;
}

// A count and that many 32-bit words into seq.
static bool readWords(DDS_ULongSeq* seq, CDRDeserializer* cdr, QN_UINT32* count)
{
    // The count is stored in the caller's variable even when the call fails later, because the
    // caller puts it into its log message.
    if (!get32(cdr, count)) {
        return false;
    }
    // Labels or bounds from an earlier copy of the parameter are dropped first, as readCounted
    // does. Plain words can then be read in one go below, so the per-item reader is not needed
    // here.
    DDS_ULongSeq_finalize(seq);
    DDS_ULongSeq_initialize(seq);
    if (!countFits(cdr, *count, 4, kMaxCount) || !DDS_ULongSeq_ensure_length(seq, *count, *count)) {
        return false;
    }
    // Reads straight into the buffer of the sequence, which ensure_length has just sized for this
    // count. The length is set already, so after a failed read the sequence still has count
    // entries and must not be used as data.
    return CDRDeserializerGetUntypeArray(cdr, seq->_contiguousBuffer, *count, 4);
}

QN_INT32 QNArrayTypeDeserialize(QNArrayType* type, CDRDeserializer* cdr)
{
    return readList(cdr, "deserialize parameter header failed.", [&](const Header& h) -> QN_INT32 {
        // The same scheme as stringBodyRead with its own handling of id 200, where a count and its
        // words follow instead of a single bound.
        const QN_INT32 t = readTypePart(type, cdr, h);
        if (t <= 0) {
            return t;
        }
        if (h.id == 100 && TypeIdDeserialize(&type->m_elementType, cdr) < 0) {
            TO_LOG_ERROR("deserialize element type failed.");
            return -1;
        }
        if (h.id == 101) {
            QN_UINT8 shared = 0;
            if (!get8(cdr, &shared)) {
                TO_LOG_ERROR("deserialize element shared element failed.");
                return -1;
            }
            type->m_elementShared = shared != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        }
        if (h.id == 200) {
            QN_UINT32 count = 0;
            if (!readWords(&type->m_bound, cdr, &count)) {
                TO_LOG_ERROR("ensure length boundSeq failed(%d).", static_cast<int>(count));
                return -1;
            }
        }
        return 0;
    });
}

QN_UINT32 QNArrayTypeGetSize(const QNArrayType* type)
{
    // An array with two dimensions has 4 + 4 * 2 = 12 bytes under id 200 and 24 with the header.
    // The last 4 are the list end.
    return collectionSize(type) + extParamSize(4u + 4u * type->m_bound._length) + 4u;
}

/* ------------------------------------------------------------- structure */

QN_INT32 StructTypeSerialize(const QNStructureType* type, CDRSerializer* cdr)
{
    if (BaseTypeSerialize(type, cdr) < 0) {
        TO_LOG_ERROR("serialize parent failed.");
        return -1;
    }
    // The base id is written for structs without a base too, as kind 0, so the layout is the same
    // for both and the reader can tell them apart by the kind.
    if (putLoggedParam(cdr, 100, "serialize base type header failed.", "serialize base type failed.",
                       [&] { return TypeIdSerialize(&type->m_baseType, cdr) == 0; }) < 0) {
        return -2;
    }
    if (putCountedParam(cdr, 101, type->m_member._length, "serialize memberseq header failed.",
                        "serialize member seq len failed.", [&](DDS_ULong i) {
                            // Each member is a parameter list of its own with its own end marker,
                            // as the false argument asks for. The reader has no member length to
                            // go by, so this marker is what separates one member from the next.
                            if (QNMemberSerialize(QNMemberSeq_get_reference(&type->m_member, i), cdr,
                                                  DDS_BOOLEAN_FALSE) < 0) {
                                TO_LOG_ERROR("serialize member(%d) len failed.", static_cast<int>(i));
                                return false;
                            }
                            return true;
                        }) < 0) {
        return -3;
    }
    if (!putListEnd(cdr)) {
        TO_LOG_ERROR("serialize parameter list end failed.");
        return -4;
    }
    return 0;
}

QN_INT32 StructTypeDeserialize(QNStructureType* type, CDRDeserializer* cdr)
{
    return readList(cdr, "deserialize typeid parameter header failed.", [&](const Header& h) -> QN_INT32 {
        const QN_INT32 t = readTypePart(type, cdr, h);
        if (t <= 0) {
            return t;
        }
        if (h.id == 100 && TypeIdDeserialize(&type->m_baseType, cdr) < 0) {
            TO_LOG_ERROR("deserialize base type failed.");
            return -1;
        }
        if (h.id == 101) {
            // The 4 is the shortest member the reader accepts, a bare list end of two 16-bit
            // words. Such a member keeps its initialized fields: no name, id 0 and no type.
            return readCounted(cdr, &type->m_member, TO_SEQ_OPS(QNMemberSeq, QNMember), 4, kMaxCount,
                               "deserialize member seq len failed.", "ensure member sequence length failed.(%d)",
                               "deserialize member(%d) len failed.",
                               [&](QNMember* m) { return QNMemberDeserialize(m, cdr); });
        }
        return 0;
    });
}

QN_UINT32 StructTypeGetSize(const QNStructureType* type)
{
    QN_UINT32 members = 4;
    for (DDS_ULong i = 0; i < type->m_member._length; ++i) {
        // Members are summed without an offset, unlike enumerated constants, because their
        // parameters are padded to multiples of four and a member's size does not depend on where
        // it starts.
        members += QNMemberGetSize(QNMemberSeq_get_reference(&type->m_member, i), DDS_BOOLEAN_FALSE);
    }
    return BaseTypeGetSize(type) + extParamSize(TypeIdGetSize(&type->m_baseType, 0)) + extParamSize(members) + 4u;
}

/* ------------------------------------------------------------- union */

QN_INT32 UnionMemberSerialize(const QNUnionMember* member, CDRSerializer* cdr)
{
    // Leaves the member's list open so that the labels can go into it as id 100; the list is
    // closed further down. With the end written here, the reader would stop before it saw the
    // labels.
    if (QNMemberSerialize(member, cdr, DDS_BOOLEAN_TRUE) < 0) {
        TO_LOG_ERROR("serialize member failed.");
        return -1;
    }
    if (putWords(cdr, 100, &member->m_label, "serialize label seq header failed.", "serialize label seq length failed.",
                 "serialize label(%d) length failed.") < 0) {
        return -2;
    }
    if (!putListEnd(cdr)) {
        TO_LOG_ERROR("serialize parameter list end failed.");
        return -3;
    }
    return 0;
}

QN_INT32 UnionMemberDeserialize(QNUnionMember* member, CDRDeserializer* cdr)
{
    return readList(cdr, "deserialize typeid parameter header failed.", [&](const Header& h) -> QN_INT32 {
        // The common part is tried first. Id 100 means the labels in this list, while in the list
        // of the union itself the same number holds the members.
        const QN_INT32 t = readMemberPart(member, cdr, h);
        if (t <= 0) {
            return t;
        }
        if (h.id == 100) {
            QN_UINT32 count = 0;
            if (!readWords(&member->m_label, cdr, &count)) {
                TO_LOG_ERROR("ensure label sequence length failed.(%d)", static_cast<int>(count));
                return -1;
            }
        }
        return 0;
    });
}

QN_UINT32 UnionMemberGetSize(const QNUnionMember* member)
{
    // Asks for the member size without the list end and adds it after the labels, matching the
    // order of writing. Three labels take 12 + 16 = 28 bytes.
    return QNMemberGetSize(member, DDS_BOOLEAN_TRUE) + extParamSize(4u + 4u * member->m_label._length) + 4u;
}

QN_INT32 UnionTypeSerialize(const QNUnionType* type, CDRSerializer* cdr)
{
    if (BaseTypeSerialize(type, cdr) < 0) {
        TO_LOG_ERROR("serialize parent failed.");
        return -1;
    }
    // Members sit under id 100 here and under 101 in a struct, where 100 is the base type. The
    // first member is the discriminator, as fromUnion puts it there, so the count is one more than
    // the number of cases.
    if (putCountedParam(cdr, 100, type->m_member._length, "serialize member header failed.",
                        "serialize member seq len failed.", [&](DDS_ULong i) {
                            if (UnionMemberSerialize(QNUnionMemberSeq_get_reference(&type->m_member, i), cdr) < 0) {
                                TO_LOG_ERROR("serialize member(%d) len failed.", static_cast<int>(i));
                                return false;
                            }
                            return true;
                        }) < 0) {
        return -2;
    }
    if (!putListEnd(cdr)) {
        TO_LOG_ERROR("serialize parameter list end failed.");
        return -3;
    }
    return 0;
}

QN_INT32 UnionTypeDeserialize(QNUnionType* type, CDRDeserializer* cdr)
{
    return readList(cdr, "deserialize typeid parameter header failed.", [&](const Header& h) -> QN_INT32 {
        const QN_INT32 t = readTypePart(type, cdr, h);
        if (t <= 0) {
            return t;
        }
        if (h.id == 100) {
            // Members are read in order and keep their positions, which matters because entry 0 is
            // later taken as the discriminator. The minimum of 4 bytes is again a bare list end.
            return readCounted(cdr, &type->m_member, TO_SEQ_OPS(QNUnionMemberSeq, QNUnionMember), 4, kMaxCount,
                               "deserialize member seq len failed.", "ensure member sequence length failed.(%d)",
                               "deserialize member(%d) len failed.",
                               [&](QNUnionMember* m) { return UnionMemberDeserialize(m, cdr); });
        }
        return 0;
    });
}

QN_UINT32 UnionTypeGetSize(const QNUnionType* type)
{
    QN_UINT32 members = 4;
    for (DDS_ULong i = 0; i < type->m_member._length; ++i) {
        members += UnionMemberGetSize(QNUnionMemberSeq_get_reference(&type->m_member, i));
    }
    return BaseTypeGetSize(type) + extParamSize(members) + 4u;
}

/* ------------------------------------------------------------- modules and libraries */

QN_INT32 ModuleTypeSerialize(const ModuleElement* module, CDRSerializer* cdr)
{
    return moduleWrite(module, cdr);
}

QN_INT32 ModuleTypeDeserialize(ModuleElement* module, CDRDeserializer* cdr)
{
    // Starts the nesting count at 0, so a module read on its own may hold as many levels as one
    // that was reached through a library.
    return moduleDeserialize(module, cdr, 0);
}

QN_UINT32 ModuleTypeGetSize(const ModuleElement* module)
{
    return moduleGetSize(module);
}

namespace {

QN_INT32 moduleDeserialize(ModuleElement* module, CDRDeserializer* cdr, QN_UINT32 depth)
{
    if (!getName(cdr, module->m_name)) {
        TO_LOG_ERROR("deserialize module object name failed(%d).", static_cast<int>(depth));
        return -1;
    }
    // Tested before a library is allocated, so a chain of nested modules ends here at the limit
    // and cannot use up the stack.
    if (depth >= kMaxModuleDepth) {
        TO_LOG_ERROR("module libraries nested deeper than %u.", kMaxModuleDepth);
        return -2;
    }
    // The module parameter may come twice in one element. The first library is released, or it
    // would be lost when the pointer is replaced.
    libraryRelease(module->m_library);
    module->m_library = libraryNew();
    if (module->m_library == NULL) {
        TO_LOG_ERROR("malloc for library failed.");
        return -2;
    }
    // Depth grows at this point only, so it counts modules and not elements. On failure the partly
    // filled library stays with the module and is released when the element is finalized.
    if (libraryDeserialize(module->m_library, cdr, depth + 1) < 0) {
        TO_LOG_ERROR("deserialize module library failed.");
        return -3;
    }
    return 0;
}

QN_INT32 elementDeserialize(TypeLibraryElement* element, CDRDeserializer* cdr, QN_UINT32 depth)
{
    TypeLibraryElementUnion& u = element->m_u;
    return readList(cdr, "deserialize parameter header failed.", [&](const Header& h) -> QN_INT32 {
        // Kind and body are separate parameters and each body goes into its own branch, whatever
        // m_d says at that moment. They may come in either order, and nothing checks afterwards
        // that the body fits the kind.
        switch (h.id) {
        case 0: {
            QN_INT32 kind = 0;
            if (!get32(cdr, &kind)) {
                TO_LOG_ERROR("deserialize descriminator value failed.");
                return -1;
            }
            // The value is taken as it comes. Code that uses the element switches on the kind and
            // has a default branch for values it does not know.
            element->m_d = static_cast<TypeLibraryElementKind>(kind);
            return 0;
        }
        case 1:
            if (QNAliasTypeDeserialize(&u.m_aliasType, cdr) < 0) {
                TO_LOG_ERROR("deserialize alias type failed.");
                return -1;
            }
            return 0;
        case 3:
            if (QNArrayTypeDeserialize(&u.m_arrayType, cdr) < 0) {
                TO_LOG_ERROR("deserialize array type failed.");
                return -1;
            }
            return 0;
        case 5:
            if (EnumerationTypeDeserialize(&u.m_enumerationType, cdr) < 0) {
                TO_LOG_ERROR("deserialize enum type failed.");
                return -1;
            }
            return 0;
        // Both ids are read as a sequence body, while TypeLibrarySerialize writes sequences under
        // id 7.
        case 6:
        case 7:
            if (stringBodyRead(&u.m_sequenceType, &u.m_sequenceType.m_bound, cdr) < 0) {
                TO_LOG_ERROR("deserialize sequence type failed.");
                return -1;
            }
            return 0;
        case 8:
            if (StringTypeDeserialize(&u.m_stringType, cdr) < 0) {
                TO_LOG_ERROR("deserialize string type failed.");
                return -1;
            }
            return 0;
        case 9:
            if (StructTypeDeserialize(&u.m_structureType, cdr) < 0) {
                TO_LOG_ERROR("deserialize struct type failed.");
                return -1;
            }
            return 0;
        case 10:
            if (UnionTypeDeserialize(&u.m_unionType, cdr) < 0) {
                TO_LOG_ERROR("deserialize union type failed.");
                return -1;
            }
            return 0;
        case 100:
            if (moduleDeserialize(&u.m_mod, cdr, depth) < 0) {
                TO_LOG_ERROR("deserialize module type failed.");
                return -1;
            }
            return 0;
        default:
            return 0;
        }
    });
}

QN_INT32 libraryDeserialize(TypeLibraryImpl* library, CDRDeserializer* cdr, QN_UINT32 depth)
{
    // The minimum of 4 bytes stands for an element that is just a list end. The depth is passed
    // through unchanged, as going from a library to its elements is not a new level of nesting.
    return readCounted(cdr, &library->m_element, TO_SEQ_OPS(TypeLibraryElementSeq, TypeLibraryElement), 4, kMaxCount,
                       "deserialize element number failed.", "set type library element sequence maximun failed(%d).",
                       "deserilize library element failed(%d).",
                       [&](TypeLibraryElement* e) { return elementDeserialize(e, cdr, depth); });
}

}  // namespace

QN_INT32 TypeLibraryElementDeserialize(TypeLibraryElement* element, CDRDeserializer* cdr)
{
    return elementDeserialize(element, cdr, 0);
}

QN_INT32 TypeLibrarySerialize(const TypeLibraryImpl* library, CDRSerializer* cdr)
{
    // A missing library is written as one with no elements, so the reader gets a library either
    // way.
    const DDS_ULong count = library != NULL ? library->m_element._length : 0;
    if (!put32(cdr, count)) {
        TO_LOG_ERROR("serialize element number failed.");
        return -1;
    }
    for (DDS_ULong i = 0; i < count; ++i) {
        const TypeLibraryElement* e = TypeLibraryElementSeq_get_reference(&library->m_element, i);
        // The kind goes into a parameter with the short header, unlike the bodies, so putParam
        // cannot be used and its steps are repeated here: keep the place, note the free space,
        // write, then fill in the length.
        QN_INT8* place = ParameterHeaderSerialize(cdr, false, false, 0);
        if (place == NULL) {
            TO_LOG_ERROR("serialize descriminator parameter header failed memberid(%d).", 0);
            return -2;
        }
        const QN_UINT32 space = cdr->m_totalSpace;
        if (!put32(cdr, static_cast<QN_UINT32>(e->m_d)) ||
            !ParameterLenSerialize(cdr, place, space - cdr->m_totalSpace, 2)) {
            TO_LOG_ERROR("serialize descriminator value failed.");
            return -3;
        }
        const TypeLibraryElementUnion& u = e->m_u;
        // Stays 0 for kinds without a body, which are then written as just the kind and a list
        // end. libraryGetSize sizes them the same way.
        int r = 0;
        const char* headerMessage = NULL;
        const char* bodyMessage = NULL;
        switch (e->m_d) {
        case QNALIAS_TYPE_ELEMENT:
            headerMessage = "serialize alias parameter header failed.";
            bodyMessage = "serialize alias type failed.";
            r = putParam(cdr, 1, [&] { return QNAliasTypeSerialize(&u.m_aliasType, cdr) == 0; });
            break;
        case QNARRAY_TYPE_ELEMENT:
            headerMessage = "serialize array parameter header failed.";
            bodyMessage = "serialize array type failed.";
            r = putParam(cdr, 3, [&] { return QNArrayTypeSerialize(&u.m_arrayType, cdr) == 0; });
            break;
        case QNENUMERATION_TYPE_ELEMENT:
            headerMessage = "serialize enum parameter header failed.";
            bodyMessage = "serialize enum type failed.";
            r = putParam(cdr, 5, [&] { return EnumerationTypeSerialize(&u.m_enumerationType, cdr) == 0; });
            break;
        case QNSEQUENCE_TYPE_ELEMENT:
            headerMessage = "serialize sequence parameter header failed.";
            bodyMessage = "serialize sequence type failed.";
            // Sequences have no public body function of their own, so the shared writer is called
            // directly with the bound of the sequence record.
            r = putParam(cdr, 7, [&] {
                return stringBodyWrite(&u.m_sequenceType, u.m_sequenceType.m_bound, cdr) == 0;
            });
            break;
        case QNSTRING_TYPE_ELEMENT:
            headerMessage = "serialize string parameter header failed.";
            bodyMessage = "serialize string type failed.";
            r = putParam(cdr, 8, [&] { return StringTypeSerialize(&u.m_stringType, cdr) == 0; });
            break;
        case QNSTRUCTURE_TYPE_ELEMENT:
            headerMessage = "serialize struct parameter header failed.";
            bodyMessage = "serialize struct type failed.";
            r = putParam(cdr, 9, [&] { return StructTypeSerialize(&u.m_structureType, cdr) == 0; });
            break;
        case QNUNION_TYPE_ELEMENT:
            headerMessage = "serialize union parameter header failed.";
            bodyMessage = "serialize union type failed.";
            r = putParam(cdr, 10, [&] { return UnionTypeSerialize(&u.m_unionType, cdr) == 0; });
            break;
        case QNMODULE_ELEMENT:
            headerMessage = "serialize module parameter header failed.";
            bodyMessage = "serialize module type failed.";
            r = putParam(cdr, 100, [&] { return moduleWrite(&u.m_mod, cdr) == 0; });
            break;
        default:
            break;
        }
        if (r != 0) {
            TO_LOG_ERROR("%s", r == 1 ? headerMessage : bodyMessage);
            return -4;
        }
        // Closes the list of this element. elementDeserialize stops here and the next element
        // follows at once.
        if (!putListEnd(cdr)) {
            TO_LOG_ERROR("serialize parameter list end failed.");
            return -5;
        }
    }
    return 0;
}

QN_INT32 TypeLibraryDeserialize(TypeLibraryImpl* library, CDRDeserializer* cdr)
{
    return libraryDeserialize(library, cdr, 0);
}

QN_UINT32 TypeLibraryGetSize(const TypeLibraryImpl* library, QN_UINT32 offset)
{
    return libraryGetSize(library, offset);
}

/* ------------------------------------------------------------- type object */

QN_INT32 TypeObjectSerialize(const TypeObject* typeObject, CDRSerializer* cdr)
{
    if (typeObject == NULL || cdr == NULL) {
        return -1;
    }
    // The library is parameter 0 and the id of the top type parameter 1. The id alone would not
    // do: for a constructed type it is only the key by which the definition is found in the
    // library.
    if (putLoggedParam(cdr, 0, "serialize parameter header failed memberid(0).", "serialize library failed.",
                       [&] { return TypeLibrarySerialize(typeObject->m_library, cdr) == 0; }) < 0) {
        return -2;
    }
    if (putLoggedParam(cdr, 1, "serialize parameter header failed memberid(1).", "serialize typeid failed.",
                       [&] { return TypeIdSerialize(&typeObject->m_typeId, cdr) == 0; }) < 0) {
        return -3;
    }
    if (!putListEnd(cdr)) {
        TO_LOG_ERROR("serialize parameter list end failed.");
        return -4;
    }
    return 0;
}

QN_INT32 TypeObjectDeserialize(TypeObject* typeObject, CDRDeserializer* cdr)
{
    if (typeObject == NULL || cdr == NULL) {
        return -1;
    }
    // Existing content is overwritten and not released, so the caller must pass a new or already
    // emptied object. The id is preset because the input may lack it. When reading fails, the
    // library stays in the object and the caller releases it.
    setNoType(&typeObject->m_typeId);
    typeObject->m_library = libraryNew();
    if (typeObject->m_library == NULL) {
        TO_LOG_ERROR("malloc for library failed.");
        return -1;
    }
    return readList(cdr, "deserialize parameter header failed.", [&](const Header& h) -> QN_INT32 {
        if (h.id == 0) {
            if (libraryDeserialize(typeObject->m_library, cdr, 0) < 0) {
                TO_LOG_ERROR("deserialize type library failed.");
                return -2;
            }
        } else if (h.id == 1) {
            if (TypeIdDeserialize(&typeObject->m_typeId, cdr) < 0) {
                TO_LOG_ERROR("deserialize type id failed.");
                return -3;
            }
        } else if (h.mustUnderstand) {
            // An unknown parameter that is marked as essential fails the whole object, since
            // ignoring it could change the meaning of the type. An unmarked one falls through to
            // the 0 below and is stepped over.
            TO_LOG_ERROR("do not understand must understad member");
            return -4;
        }
        return 0;
    });
}

QN_UINT32 TypeObjectGetSize(const TypeObject* typeObject)
{
    if (typeObject == NULL) {
        return 0;
    }
    // An object with an empty library and a primitive top type takes 16 + 16 + 4 = 36 bytes.
    // TypeObjectFactoryCreateShared allocates its buffer from this, so it has to cover what
    // TypeObjectSerialize writes.
    return extParamSize(TypeLibraryGetSize(typeObject->m_library, 0)) +
           extParamSize(TypeIdGetSize(&typeObject->m_typeId, 0)) + 4u;
}

/* ------------------------------------------------------------- from type codes */

namespace {

// Scratch element of one conversion step, released on every way out.
struct ScratchElement {
    TypeLibraryElement e;
    explicit ScratchElement(TypeLibraryElementKind kind)
    {
        // The element is initialized before the kind is set, because the initializer clears the
        // kind as well. From here on the destructor may run at any return, whatever part of the
        // record has been filled.
        TypeLibraryElementInitialize(&e, NULL, DDS_BOOLEAN_FALSE);
        e.m_d = kind;
    }
    ~ScratchElement() { TypeLibraryElementFinalize(&e, NULL, DDS_BOOLEAN_FALSE); }
    // A copied holder would refer to the same sequences, and both destructors would release them.
    ScratchElement(const ScratchElement&) = delete;
    ScratchElement& operator=(const ScratchElement&) = delete;
};

// Maps a type code kind to the number used in type ids; -1 means that the type needs an element of
// its own. primitiveCode and the table of primitive names use the same numbers, so a change here
// must be made there too.
QN_INT16 primitiveKindOf(TCTypeKind kind)
{
    switch (kind) {
    case DDS_TK_SHORT:
        return 3;
    case DDS_TK_INT:
        return 5;
    case DDS_TK_USHORT:
        return 4;
    case DDS_TK_UINT:
        return 6;
    case DDS_TK_FLOAT:
        return 9;
    case DDS_TK_DOUBLE:
        return 10;
    case DDS_TK_BOOLEAN:
        return 1;
    case DDS_TK_CHAR:
        return 12;
    case DDS_TK_UCHAR:
        return 2;
    case DDS_TK_LONGLONG:
        return 7;
    case DDS_TK_ULONGLONG:
        return 8;
    default:
        return -1;
    }
}

QN_UINT16 flagOf(ExtensibilityKind kind)
{
    // The flag field has 16 bits, so the enumeration is cut to them. extensibilityOf goes the
    // other way and keeps only the final and mutable bits.
    return static_cast<QN_UINT16>(static_cast<QN_UINT32>(kind) & 0xFFFFu);
}

ExtensibilityKind extensibilityOf(QN_UINT16 flag)
{
    // Only the two extensibility bits map onto the enumeration.
    return static_cast<ExtensibilityKind>(flag & (QN_IS_FINAL | QN_IS_MUTABLE));
}

// Writes a generated name; false when it would not fit.
bool printName(QN_INT8* dst, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool printName(QN_INT8* dst, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had, so a result of 256 or more means
    // that the text was cut. The cut name is discarded, as a generated name is part of what the
    // type id is computed from.
    const int n = vsnprintf(dst, QNTYPEOBJECT_NAME_SIZE, format, args);
    va_end(args);
    if (n < 0 || n >= QNTYPEOBJECT_NAME_SIZE) {
        dst[0] = '\0';
        TO_LOG_ERROR("generated name longer than %d characters.", QNTYPEOBJECT_NAME_SIZE - 1);
        return false;
    }
    return true;
}

const char* elementName(const TypeCodeHeader* tc)
{
    // Gives an empty string for a code without a name, so the result can go straight into a %s of
    // the generated names.
    const QN_INT8* name = TypeCodeGetName(tc);
    return name != NULL ? name : "";
}

// Common end of a constructed step: the id over the filled element, then a
// copy into the library.
QN_INT32 finishElement(TypeLibraryElement* e, TypeLibraryImpl* library, TypeObjectTypeId* typeId)
{
    TypeObjectTypeId* own = &TypeLibraryElementBaseType(e)->m_property.m_typeId;
    // The id field lies inside the bytes that are hashed. It is set to no type before hashing, so
    // that equal types give equal bytes; an old value left in it would change the result.
    setNoType(own);
    QN_INT32 r = GenerateTypeId(typeId, e);
    if (r < 0) {
        TO_LOG_ERROR("generater type id failed(%d).", static_cast<int>(r));
        return r;
    }
    *own = *typeId;
    // Comes after the id has been stored, because the library recognises duplicates by that id
    // alone.
    r = AddElementToTypeLibrary(e, library);
    if (r < 0) {
        TO_LOG_ERROR("add element to library failed(%d).", static_cast<int>(r));
        return r;
    }
    return 0;
}

// Members of a struct or value type code into the structure record.
QN_INT32 structMembers(QNStructureType* s, const StructMemTypeCode* node, QN_UINT32 count, const QN_INT8* typeName,
                       TypeLibraryImpl* library)
{
    // The member slots are made in one go, so the pointer to a member stays valid while its type
    // is being converted. The recursion adds to the library and not to this sequence.
    if (!QNMemberSeq_ensure_length(&s->m_member, count, count)) {
        TO_LOG_ERROR("ensure member sequence length failed.(%d)", static_cast<int>(count));
        return -1;
    }
    QN_UINT32 i = 0;
    for (; node != NULL; node = node->m_nextMember, ++i) {
        // The list and its count are kept separately in the type code and must agree. A list
        // longer than the count is stopped here before it leaves the sequence; a shorter one is
        // caught after the loop.
        if (i >= count) {
            TO_LOG_ERROR("add struct member failed(%s).", typeName);
            return -1;
        }
        QNMember* m = QNMemberSeq_get_reference(&s->m_member, i);
        // Converts the member's type first and receives its id. Types that a struct refers to are
        // thus in the library before the struct, and the struct's own id covers theirs, since they
        // are part of the hashed bytes.
        if (TypeCodeToTypeLibraryElement(node->m_tc, library, &m->m_property.m_typeId) < 0) {
            TO_LOG_ERROR("add struct member failed(%s).", typeName);
            return -1;
        }
        m->m_property.m_flag = static_cast<QN_UINT16>((node->m_isKey ? QN_IS_KEY : 0) |
                                                      (node->m_isOptional ? QN_IS_OPTIONAL : 0));
        m->m_property.m_memberId = static_cast<TypeObjectMemberId>(node->m_memberId);
        if (!storeName(m->m_property.m_name, node->m_name)) {
            return -1;
        }
    }
    if (i != count) {
        TO_LOG_ERROR("add struct member failed(%s).", typeName);
        return -1;
    }
    return 0;
}

QN_INT32 fromStruct(const TypeCodeHeader* tc, TypeLibraryImpl* library, TypeObjectTypeId* typeId)
{
    ScratchElement scratch(QNSTRUCTURE_TYPE_ELEMENT);
    QNStructureType* s = &scratch.e.m_u.m_structureType;
    const QN_INT8* name;
    ExtensibilityKind ext;
    // A value type is a struct with a base, so both kinds end up in the same record. Their type
    // codes have different layouts, which is why each branch casts and reads its own fields.
    if (tc->m_tcType == DDS_TK_VALUETYPE) {
        const ValueTypeTypeCode* v = reinterpret_cast<const ValueTypeTypeCode*>(tc);
        name = v->m_name;
        ext = v->m_extensibilityKind;
        // A value type without a base is an error here. The base is converted before the members,
        // so that its id is in place when this record is hashed.
        if (v->m_base == NULL || TypeCodeToTypeLibraryElement(v->m_base, library, &s->m_baseType) < 0) {
            TO_LOG_ERROR("add struct base failed(%s).", v->m_name);
            return -1;
        }
        if (structMembers(s, v->m_members, v->m_memCount, v->m_name, library) < 0) {
            return -1;
        }
    } else {
        const StructTypeCode* st = reinterpret_cast<const StructTypeCode*>(tc);
        name = st->m_name;
        ext = st->m_extensibilityKind;
        if (structMembers(s, st->m_members, st->m_memCount, st->m_name, library) < 0) {
            return -1;
        }
        // A base of kind 0 is what makes structToCode build a plain struct again and not a value
        // type.
        setNoType(&s->m_baseType);
    }
    if (!storeName(s->m_property.m_name, name)) {
        return -1;
    }
    s->m_property.m_flag = flagOf(ext);
    return finishElement(&scratch.e, library, typeId);
}

QN_INT32 fromUnion(const UnionTypeCode* uc, TypeLibraryImpl* library, TypeObjectTypeId* typeId)
{
    ScratchElement scratch(QNUNION_TYPE_ELEMENT);
    QNUnionType* u = &scratch.e.m_u.m_unionType;
    // One slot more than there are members, because slot 0 is for the discriminator.
    const QN_UINT32 count = uc->m_memCount + 1u;
    // With UINT32_MAX members the sum would wrap to 0 and the sequence would be made empty, so
    // that value is refused before the sequence is sized.
    if (uc->m_memCount == UINT32_MAX || !QNUnionMemberSeq_ensure_length(&u->m_member, count, count)) {
        TO_LOG_ERROR("ensure member sequence length failed.(%d)", static_cast<int>(count));
        return -1;
    }
    // The type of the switch is stored as a member in front of the real ones. unionToCode and the
    // printing code rely on finding it in entry 0.
    QNUnionMember* d = QNUnionMemberSeq_get_reference(&u->m_member, 0);
    if (TypeCodeToTypeLibraryElement(uc->m_switchTc, library, &d->m_property.m_typeId) < 0) {
        TO_LOG_ERROR("convert discrimination failed.");
        return -1;
    }
    d->m_property.m_flag = 0;
    d->m_property.m_memberId = 0;
    storeName(d->m_property.m_name, "discriminator");
    QN_UINT32 j = 0;
    for (const UnionMemTypeCode* node = uc->m_members; node != NULL; node = node->m_nextMember, ++j) {
        // j counts the real members and slot j + 1 receives them. With three members, count is 4
        // and the last valid j is 2; a fourth node would give 3 + 1 = 4 and is refused.
        if (j + 1u >= count) {
            TO_LOG_ERROR("add union member failed(%s).", uc->m_name);
            return -1;
        }
        QNUnionMember* m = QNUnionMemberSeq_get_reference(&u->m_member, j + 1u);
        if (TypeCodeToTypeLibraryElement(node->m_tc, library, &m->m_property.m_typeId) < 0) {
            TO_LOG_ERROR("add union member failed(%s).", uc->m_name);
            return -1;
        }
        // The default case is marked on the member itself, by its position among the real members,
        // so the discriminator in slot 0 is not counted.
        m->m_property.m_flag = static_cast<QN_UINT16>((node->m_isOptional ? QN_IS_OPTIONAL : 0) |
                                                      (j == uc->m_defaultIndex ? QN_IS_UNION_DEFAULT : 0));
        m->m_property.m_memberId = static_cast<TypeObjectMemberId>(node->m_memberId);
        if (!storeName(m->m_property.m_name, node->m_name)) {
            return -1;
        }
        // The room is made before the labels are copied in, and the copy leaves the type code's
        // own array untouched, so the record does not depend on the type code afterwards.
        if (!DDS_ULongSeq_set_maximum(&m->m_label, node->m_labelCount)) {
            TO_LOG_ERROR("set maximun failed(%d).", static_cast<int>(node->m_labelCount));
            return -1;
        }
        if (!DDS_ULongSeq_from_array(&m->m_label, node->m_labels, node->m_labelCount)) {
            TO_LOG_ERROR("copy label to seq failed(%d).", static_cast<int>(node->m_labelCount));
            return -1;
        }
    }
    // j is the number of nodes seen. Fewer nodes than the count announced would leave empty
    // members at the end, so this fails too.
    if (j + 1u != count) {
        TO_LOG_ERROR("add union member failed(%s).", uc->m_name);
        return -1;
    }
    if (!storeName(u->m_property.m_name, uc->m_name)) {
        return -1;
    }
    u->m_property.m_flag = flagOf(uc->m_extensibilityKind);
    return finishElement(&scratch.e, library, typeId);
}

QN_INT32 fromEnum(const EnumTypeCode* ec, TypeLibraryImpl* library, TypeObjectTypeId* typeId)
{
    ScratchElement scratch(QNENUMERATION_TYPE_ELEMENT);
    EnumerationType* en = &scratch.e.m_u.m_enumerationType;
    // Room for the constants is made ahead, so the appends in the loop have it ready.
    if (!QNEnumeratedConstantSeq_set_maximum(&en->m_constant, ec->m_memCount)) {
        TO_LOG_ERROR("QNEnumeratedConstantSeq_set_maximum failed.");
        return -1;
    }
    QN_UINT32 i = 0;
    // Stops at the end of the list or at the count, whichever comes first. Constants are appended
    // one by one, so the length of the sequence is the number really found.
    for (const EnumMemTypeCode* node = ec->m_members; node != NULL && i < ec->m_memCount;
         node = node->m_nextMember, ++i) {
        QNEnumeratedConstant c;
        c.m_value = static_cast<QN_INT32>(node->m_value);
        if (!storeName(c.m_name, node->m_name) || !QNEnumeratedConstantSeq_append(&en->m_constant, &c)) {
            return -1;
        }
    }
    if (!storeName(en->m_property.m_name, ec->m_name)) {
        return -1;
    }
    en->m_property.m_flag = flagOf(ec->m_extensibilityKind);
    en->m_bitBound = ec->m_bitBound;
    return finishElement(&scratch.e, library, typeId);
}

QN_INT32 fromString(const StringTypeCode* sc, TypeLibraryImpl* library, TypeObjectTypeId* typeId)
{
    ScratchElement scratch(QNSTRING_TYPE_ELEMENT);
    QNStringType* s = &scratch.e.m_u.m_stringType;
    // Kind 12 is the character type, as primitiveKindOf assigns it.
    setPrimitiveId(&s->m_elementType, 12);
    s->m_bound = sc->m_maxlen;
    // Strings have no name in the type code, so one is built from the bound: a maximum of 16 gives
    // "string_16_character". Two strings with the same bound then have the same content and the
    // same id, and the library holds one entry for both.
    if (!printName(s->m_property.m_name, "string_%u_character", sc->m_maxlen)) {
        return -1;
    }
    s->m_property.m_flag = QN_IS_MUTABLE;
    return finishElement(&scratch.e, library, typeId);
}

QN_INT32 fromSequence(const SequenceTypeCode* sc, TypeLibraryImpl* library, TypeObjectTypeId* typeId)
{
    ScratchElement scratch(QNSEQUENCE_TYPE_ELEMENT);
    QNSequenceType* s = &scratch.e.m_u.m_sequenceType;
    if (TypeCodeToTypeLibraryElement(sc->m_elementTc, library, &s->m_elementType) < 0) {
        TO_LOG_ERROR("add sequence element failed.");
        return -1;
    }
    s->m_bound = sc->m_maxlen;
    // Combines the bound with the element's name: a bound of 10 and elements named Foo give
    // "sequence_10_Foo". If the element has no name, the part after the last underscore is empty.
    if (!printName(s->m_property.m_name, "sequence_%u_%s", sc->m_maxlen, elementName(sc->m_elementTc))) {
        return -1;
    }
    s->m_property.m_flag = QN_IS_MUTABLE;
    return finishElement(&scratch.e, library, typeId);
}

QN_INT32 fromArray(const ArrayTypeCode* ac, TypeLibraryImpl* library, TypeObjectTypeId* typeId)
{
    ScratchElement scratch(QNARRAY_TYPE_ELEMENT);
    QNArrayType* a = &scratch.e.m_u.m_arrayType;
    if (TypeCodeToTypeLibraryElement(ac->m_elementTc, library, &a->m_elementType) < 0) {
        TO_LOG_ERROR("add array element failed.");
        return -1;
    }
    if (!DDS_ULongSeq_set_maximum(&a->m_bound, ac->m_dimension)) {
        TO_LOG_ERROR("set maximun failed(%d).", static_cast<int>(ac->m_dimension));
        return -1;
    }
    // The dimensions are copied, so the record keeps no pointer into the type code.
    if (!DDS_ULongSeq_from_array(&a->m_bound, ac->m_length, ac->m_dimension)) {
        TO_LOG_ERROR("copy label to seq failed(%d).", static_cast<int>(ac->m_dimension));
        return -1;
    }
    QN_INT8* name = a->m_property.m_name;
    size_t used = static_cast<size_t>(snprintf(name, QNTYPEOBJECT_NAME_SIZE, "array_"));
    // snprintf reports the length it would have needed, so used can go beyond the array once the
    // text no longer fits. The loop condition stops then, before the size minus used could wrap
    // below zero.
    for (QN_UINT32 i = 0; i < ac->m_dimension && used < QNTYPEOBJECT_NAME_SIZE; ++i) {
        used += static_cast<size_t>(snprintf(name + used, QNTYPEOBJECT_NAME_SIZE - used, "%u_", ac->m_length[i]));
    }
    // The first test protects the second for the same reason. For dimensions 2 and 3 with elements
    // named Foo the result is "array_2_3_Foo".
    if (used >= QNTYPEOBJECT_NAME_SIZE ||
        static_cast<size_t>(snprintf(name + used, QNTYPEOBJECT_NAME_SIZE - used, "%s",
                                     elementName(ac->m_elementTc))) >= QNTYPEOBJECT_NAME_SIZE - used) {
        name[0] = '\0';
        TO_LOG_ERROR("generated name longer than %d characters.", QNTYPEOBJECT_NAME_SIZE - 1);
        return -1;
    }
    a->m_property.m_flag = QN_IS_MUTABLE;
    return finishElement(&scratch.e, library, typeId);
}

// Body writer and size of an element kind for the id computation.
struct IdBody {
    // Short text for the log lines of GenerateTypeId.
    const char* what;
    // Computed before writing and used as the size of the buffer, so a size function that gives
    // too little makes the write fail and the type gets no id.
    QN_UINT32 size;
    QN_INT32 (*write)(const TypeLibraryElement*, CDRSerializer*);
};

// This and the next functions give the different body writers one signature, so that
// GenerateTypeId can hold any of them in one pointer.
QN_INT32 writeAliasBody(const TypeLibraryElement* e, CDRSerializer* c)
{
    return QNAliasTypeSerialize(&e->m_u.m_aliasType, c);
}
QN_INT32 writeArrayBody(const TypeLibraryElement* e, CDRSerializer* c)
{
    return QNArrayTypeSerialize(&e->m_u.m_arrayType, c);
}
QN_INT32 writeEnumBody(const TypeLibraryElement* e, CDRSerializer* c)
{
    return EnumerationTypeSerialize(&e->m_u.m_enumerationType, c);
}
QN_INT32 writeSequenceBody(const TypeLibraryElement* e, CDRSerializer* c)
{
    return stringBodyWrite(&e->m_u.m_sequenceType, e->m_u.m_sequenceType.m_bound, c);
}
QN_INT32 writeStringBody(const TypeLibraryElement* e, CDRSerializer* c)
{
    return StringTypeSerialize(&e->m_u.m_stringType, c);
}
QN_INT32 writeUnionBody(const TypeLibraryElement* e, CDRSerializer* c)
{
    return UnionTypeSerialize(&e->m_u.m_unionType, c);
}
QN_INT32 writeStructBody(const TypeLibraryElement* e, CDRSerializer* c)
{
    return StructTypeSerialize(&e->m_u.m_structureType, c);
}
QN_INT32 writeModuleBody(const TypeLibraryElement* e, CDRSerializer* c)
{
    return moduleWrite(&e->m_u.m_mod, c);
}

}  // namespace

QN_INT32 TypeCodeToTypeLibraryElement(const TypeCodeHeader* typeCode, TypeLibraryImpl* library,
                                      TypeObjectTypeId* typeId)
{
    if (typeCode == NULL || library == NULL || typeId == NULL) {
        return -1;
    }
    // Primitive types need no element. Their id says everything, so the library stays unchanged.
    const QN_INT16 primitive = primitiveKindOf(typeCode->m_tcType);
    if (primitive >= 0) {
        setPrimitiveId(typeId, primitive);
        return 0;
    }
    switch (typeCode->m_tcType) {
    case DDS_TK_STRUCT:
    case DDS_TK_VALUETYPE:
        return fromStruct(typeCode, library, typeId);
    case DDS_TK_UNION:
        return fromUnion(reinterpret_cast<const UnionTypeCode*>(typeCode), library, typeId);
    case DDS_TK_ENUM:
        return fromEnum(reinterpret_cast<const EnumTypeCode*>(typeCode), library, typeId);
    case DDS_TK_STRING:
        return fromString(reinterpret_cast<const StringTypeCode*>(typeCode), library, typeId);
    case DDS_TK_SEQUENCE:
        return fromSequence(reinterpret_cast<const SequenceTypeCode*>(typeCode), library, typeId);
    case DDS_TK_ARRAY:
        return fromArray(reinterpret_cast<const ArrayTypeCode*>(typeCode), library, typeId);
    // Adds no element and leaves *typeId as it was, so a caller that needs a defined id has to
    // preset it.
    case DDS_TK_ALIAS:
        return 0;
    default:
        TO_LOG_ERROR("unsupported element type.");
        return -1;
    }
}

QN_INT32 GenerateTypeId(TypeObjectTypeId* typeId, const TypeLibraryElement* element)
{
    if (typeId == NULL || element == NULL) {
        return -1;
    }
    // The id is the kind plus 8 bytes of a hash over the serialized body. Two sides that hold the
    // same definition can so arrive at the same id without agreeing on numbers, and a change in
    // the definition gives another id.
    const TypeLibraryElementUnion& u = element->m_u;
    IdBody body;
    switch (element->m_d) {
    case QNALIAS_TYPE_ELEMENT:
        body = {"alias", QNAliasTypeGetSize(&u.m_aliasType), writeAliasBody};
        break;
    case QNARRAY_TYPE_ELEMENT:
        body = {"array", QNArrayTypeGetSize(&u.m_arrayType), writeArrayBody};
        break;
    case QNENUMERATION_TYPE_ELEMENT:
        body = {"enum", EnumerationTypeGetSize(&u.m_enumerationType), writeEnumBody};
        break;
    case QNSEQUENCE_TYPE_ELEMENT:
        body = {"sequence type", stringBodySize(&u.m_sequenceType), writeSequenceBody};
        break;
    case QNSTRING_TYPE_ELEMENT:
        body = {"string type", StringTypeGetSize(&u.m_stringType), writeStringBody};
        break;
    case QNUNION_TYPE_ELEMENT:
        body = {"union type", UnionTypeGetSize(&u.m_unionType), writeUnionBody};
        break;
    case QNSTRUCTURE_TYPE_ELEMENT:
        body = {"struct type", StructTypeGetSize(&u.m_structureType), writeStructBody};
        break;
    case QNMODULE_ELEMENT:
        body = {"module type", moduleGetSize(&u.m_mod), writeModuleBody};
        break;
    case QNBITSET_TYPE_ELEMENT:
        TO_LOG_ERROR("Unsupport bit set element type.");
        return -1;
    case QNMAP_TYPE_ELEMENT:
        TO_LOG_ERROR("Unsupport map element type.");
        return -1;
    case QNANNOTATION_TYPE_ELEMENT:
        TO_LOG_ERROR("Unsupport Annotation element type.");
        return -1;
    default:
        TO_LOG_ERROR("Unsupport unknown element type.");
        return -1;
    }
    // Written before the element is serialized, so typeId must not point into the element itself,
    // or the hash would cover the new value. finishElement copies the id into the element only
    // afterwards.
    typeId->m_u.m_constructedTypId = 0;
    typeId->m_d = static_cast<QN_INT16>(element->m_d == QNMODULE_ELEMENT ? QNMODULE_TYPE_ID_KIND : element->m_d);
    QN_INT8* buffer = static_cast<QN_INT8*>(QNMalloc(NULL, body.size));
    MessageBlock block;
    // The allocation is checked first, as the block must not be set up on a null buffer. Both
    // failures then share one exit that gives back the buffer.
    if (buffer == NULL || !MessageBlockInit(&block, buffer, body.size, NULL, false)) {
        QNDealloc(NULL, buffer);
        TO_LOG_ERROR("Initial serialize dst messageblock for %s failed(%d).", body.what, static_cast<int>(body.size));
        return -1;
    }
    CDRSerializer cdr;
    CDRSerializerInitial(&cdr, &block, false);
    if (body.write(element, &cdr) < 0) {
        QNDealloc(NULL, buffer);
        TO_LOG_ERROR("serialize %s failed.", body.what);
        return -2;
    }
    QN_UINT8 digest[16];
    const QN_INT32 hashed = CDRSerializeGetKeyHash(&cdr, digest, true);
    // The digest is a local copy, so the buffer can go before the result is looked at, and neither
    // way out has to free it again.
    QNDealloc(NULL, buffer);
    if (hashed != 0) {
        return -2;
    }
    QN_UINT64 value = 0;
    // Takes the second half of the digest with byte 8 as the highest. If the last two bytes are 1
    // and 2 and the six before them 0, the value is 0x0102 = 258. Shifting gives the same number
    // on hosts of either byte order.
    for (int i = 8; i < 16; ++i) {
        value = (value << 8) | digest[i];
    }
    typeId->m_u.m_constructedTypId = static_cast<QN_INT64>(value);
    return 0;
}

/* ------------------------------------------------------------- back to type codes */

namespace {

// Shared ids make the code a tree copy of the library's graph, which can be
// exponentially larger than a received library: the walk has a budget.
struct Walk {
    // Copied with each step, so it counts the levels on the current path. The budget is a pointer
    // and is shared by the whole walk: siblings do not add to each other's depth, but they do use
    // up the same budget.
    QN_UINT32 depth;
    QN_UINT32* budget;
    Walk deeper() const { return Walk{depth + 1, budget}; }
};

// Declared ahead because the builders for unions and structs call it for their members, and it
// calls them in turn.
TypeCodeHeader* toTypeCode(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId, Walk walk);

// A referenced type's code is the referrer's to copy and then let go.
struct CodeRef {
    TypeCodeHeader* tc;
    explicit CodeRef(TypeCodeHeader* c) : tc(c) {}
    ~CodeRef()
    {
        if (tc != NULL) {
            TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), tc);
        }
    }
    // Two holders of one code would delete it twice, so copying is ruled out.
    CodeRef(const CodeRef&) = delete;
    CodeRef& operator=(const CodeRef&) = delete;
};

TypeCodeHeader* primitiveCode(QN_INT16 kind)
{
    // Indexed by the primitive kind of the id. Kinds 0 and 1 both lead to the boolean code, and
    // the entry at 11 just fills the gap, as the test below turns that kind away before the table
    // is read.
    static const TCTypeKind kinds[13] = {DDS_TK_BOOLEAN,  DDS_TK_BOOLEAN, DDS_TK_UCHAR,     DDS_TK_SHORT, DDS_TK_USHORT,
                                         DDS_TK_INT,      DDS_TK_UINT,    DDS_TK_LONGLONG,  DDS_TK_ULONGLONG,
                                         DDS_TK_FLOAT,    DDS_TK_DOUBLE,  DDS_TK_NULL,      DDS_TK_CHAR};
    if (kind < 0 || kind > 12 || kind == 11) {
        return NULL;
    }
    return TypeCodeFactoryGetPrimitiveTC(TypeCodeFactoryGetInstance(), kinds[kind]);
}

TypeCodeHeader* enumToCode(const EnumerationType* en)
{
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    // Name, bit bound and extensibility come from the record, and the constants are added
    // afterwards by position. If one is refused, the half-built code is deleted so that it does
    // not stay with the factory.
    TypeCodeHeader* code =
        TypeCodeFactoryCreateEnumTC(f, en->m_property.m_name, en->m_bitBound, extensibilityOf(en->m_property.m_flag));
    if (code == NULL) {
        TO_LOG_ERROR("create enum typecode failed.");
        return NULL;
    }
    for (DDS_ULong i = 0; i < en->m_constant._length; ++i) {
        const QNEnumeratedConstant* c = QNEnumeratedConstantSeq_get_reference(&en->m_constant, i);
        if (TypeCodeAddMemberToEnum(code, i, c->m_name, static_cast<QN_UINT32>(c->m_value)) < 0) {
            TO_LOG_ERROR("add enum const failed.");
            TypeCodeFactoryDeleteTC(f, code);
            return NULL;
        }
    }
    return code;
}

TypeCodeHeader* unionToCode(const TypeLibraryImpl* library, const QNUnionType* u, Walk walk)
{
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    // Entry 0 is the discriminator. A received union may have no members at all, in which case the
    // reference is checked for NULL.
    const QNUnionMember* d = QNUnionMemberSeq_get_reference(&u->m_member, 0);
    if (d == NULL) {
        return NULL;
    }
    // Held until the function returns and then let go on each path, including the ones that fail
    // halfway.
    CodeRef sw(toTypeCode(library, &d->m_property.m_typeId, walk.deeper()));
    if (sw.tc == NULL) {
        TO_LOG_ERROR("get struct member typecode failed.");
        return NULL;
    }
    TypeCodeHeader* code = TypeCodeFactoryCreateUnionTC(f, u->m_property.m_name, sw.tc, 0);
    if (code == NULL) {
        TO_LOG_ERROR("create union typecode failed.");
        return NULL;
    }
    // Starts at 1 to leave out the discriminator, so member i of the record becomes member i - 1
    // of the type code.
    for (DDS_ULong i = 1; i < u->m_member._length; ++i) {
        const QNUnionMember* m = QNUnionMemberSeq_get_reference(&u->m_member, i);
        CodeRef mc(toTypeCode(library, &m->m_property.m_typeId, walk.deeper()));
        if (mc.tc == NULL) {
            TO_LOG_ERROR("get struct member typecode failed.");
            TypeCodeFactoryDeleteTC(f, code);
            return NULL;
        }
        if (TypeCodeAddMemberToUnion(code, i - 1, m->m_property.m_name, m->m_label._length,
                                     m->m_label._contiguousBuffer, mc.tc) < 0) {
            TO_LOG_ERROR("add union member typecode failed.");
            TypeCodeFactoryDeleteTC(f, code);
            return NULL;
        }
    }
    return code;
}

TypeCodeHeader* structToCode(const TypeLibraryImpl* library, const QNStructureType* s, Walk walk)
{
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    // A base of any kind other than 0 makes it a value type. This mirrors fromStruct, which stores
    // kind 0 for plain structs.
    const bool valueType = s->m_baseType.m_d != 0;
    const ExtensibilityKind ext = extensibilityOf(s->m_property.m_flag);
    TypeCodeHeader* code;
    if (valueType) {
        // The base code is needed only while the value type is being created and is let go at the
        // end of this block.
        CodeRef base(toTypeCode(library, &s->m_baseType, walk.deeper()));
        if (base.tc == NULL) {
            TO_LOG_ERROR("get type base type typecode failed.");
            return NULL;
        }
        code = TypeCodeFactoryCreateValueTypeTC(f, s->m_property.m_name, DDS_MODIFIER_NONE, ext, base.tc);
        if (code == NULL) {
            TO_LOG_ERROR("create value typecode failed.");
            return NULL;
        }
    } else {
        code = TypeCodeFactoryCreateStructTC(f, s->m_property.m_name, ext);
        if (code == NULL) {
            TO_LOG_ERROR("create struct typecode failed.");
            return NULL;
        }
    }
    for (DDS_ULong i = 0; i < s->m_member._length; ++i) {
        const QNMember* m = QNMemberSeq_get_reference(&s->m_member, i);
        // A new holder for each round, so the member's code is released before the next one is
        // built and at most one per level is held at a time.
        CodeRef mc(toTypeCode(library, &m->m_property.m_typeId, walk.deeper()));
        if (mc.tc == NULL) {
            TO_LOG_ERROR("get struct member typecode failed.");
            TypeCodeFactoryDeleteTC(f, code);
            return NULL;
        }
        // Key and optional are the two flags that structMembers stores; other bits of the flag
        // word are not looked at.
        const QN_BOOLEAN key = (m->m_property.m_flag & QN_IS_KEY) ? QN_TRUE : QN_FALSE;
        const QN_BOOLEAN optional = (m->m_property.m_flag & QN_IS_OPTIONAL) ? QN_TRUE : QN_FALSE;
        const QN_UINT32 id = static_cast<QN_UINT32>(m->m_property.m_memberId);
        const QN_INT32 r = valueType ? TypeCodeAddMemberToValueType(code, i, id, m->m_property.m_name, mc.tc, key,
                                                                    optional)
                                     : TypeCodeAddMemberToStruct(code, i, id, m->m_property.m_name, mc.tc, key,
                                                                 optional);
        if (r < 0) {
            TO_LOG_ERROR("add struct member typecode failed.");
            TypeCodeFactoryDeleteTC(f, code);
            return NULL;
        }
    }
    return code;
}

TypeCodeHeader* toTypeCode(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId, Walk walk)
{
    if (library == NULL || typeId == NULL) {
        return NULL;
    }
    if (walk.depth > kMaxRecursion) {
        // Ids of a received library may refer to each other in a cycle.
        TO_LOG_ERROR("type references nested deeper than %u.", kMaxRecursion);
        return NULL;
    }
    // Primitive types are answered before the budget is touched, so a struct with thousands of
    // plain fields costs one step. Kinds that have no type code are logged here and then go on to
    // the lookup below.
    if (TypeIdIsPrimitiveType(typeId)) {
        if (typeId->m_d == 11) {
            TO_LOG_ERROR("unsupported type float128.");
        } else if (typeId->m_d == 13) {
            TO_LOG_ERROR("unsupported type char32.");
        } else {
            TypeCodeHeader* shared = primitiveCode(typeId->m_d);
            if (shared != NULL) {
                return shared;
            }
        }
    }
    // Counts visits, not distinct types. If each struct has two members of the next struct, 12
    // levels need 4095 visits and pass, while 13 would need 8191 and fail, although the library
    // holds only 13 elements.
    if (*walk.budget == 0) {
        TO_LOG_ERROR("type refers to more than %u types.", kMaxConvertedTypes);
        return NULL;
    }
    --*walk.budget;
    const TypeLibraryElement* e = findType(library, typeId, 0);
    if (e == NULL) {
        TO_LOG_ERROR("find typeelement failed.");
        return NULL;
    }
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    const TypeLibraryElementUnion& u = e->m_u;
    switch (e->m_d) {
    case QNENUMERATION_TYPE_ELEMENT:
        return enumToCode(&u.m_enumerationType);
    case QNARRAY_TYPE_ELEMENT: {
        // The element's code must exist before the array can be created, and the holder lets it go
        // afterwards whether or not the creation succeeded.
        CodeRef el(toTypeCode(library, &u.m_arrayType.m_elementType, walk.deeper()));
        if (el.tc == NULL) {
            TO_LOG_ERROR("get array element failed.");
            return NULL;
        }
        TypeCodeHeader* code = TypeCodeFactoryCreateArrayTC(f, u.m_arrayType.m_bound._length,
                                                             u.m_arrayType.m_bound._contiguousBuffer, el.tc);
        if (code == NULL) {
            TO_LOG_ERROR("create array typecode failed.");
        }
        return code;
    }
    case QNSEQUENCE_TYPE_ELEMENT: {
        CodeRef el(toTypeCode(library, &u.m_sequenceType.m_elementType, walk.deeper()));
        if (el.tc == NULL) {
            TO_LOG_ERROR("get sequence element failed.");
            return NULL;
        }
        TypeCodeHeader* code = TypeCodeFactoryCreateSequenceTC(f, u.m_sequenceType.m_bound, el.tc);
        if (code == NULL) {
            TO_LOG_ERROR("create sequence typecode failed.");
        }
        return code;
    }
    case QNSTRING_TYPE_ELEMENT: {
        TypeCodeHeader* code = TypeCodeFactoryCreateStringTC(f, u.m_stringType.m_bound);
        if (code == NULL) {
            TO_LOG_ERROR("create string typecode failed.");
        }
        return code;
    }
    case QNUNION_TYPE_ELEMENT:
        return unionToCode(library, &u.m_unionType, walk);
    case QNSTRUCTURE_TYPE_ELEMENT:
        return structToCode(library, &u.m_structureType, walk);
    // An alias can be received, printed and compared, but it is not turned back into a type code,
    // so a type that refers to one fails as a whole.
    case QNALIAS_TYPE_ELEMENT:
        TO_LOG_ERROR("unsupport type alias.");
        return NULL;
    case QNMAP_TYPE_ELEMENT:
        TO_LOG_ERROR("unsupport map annotation.");
        return NULL;
    case QNANNOTATION_TYPE_ELEMENT:
        TO_LOG_ERROR("unsupport type annotation.");
        return NULL;
    case QNBITSET_TYPE_ELEMENT:
        TO_LOG_ERROR("unsupport type bitset.");
        return NULL;
    default:
        return NULL;
    }
}

}  // namespace

TypeCodeHeader* TypeElementToTypeCode(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId)
{
    // The budget lives in this call, so each conversion starts with the full amount and
    // conversions in different threads do not affect each other.
    QN_UINT32 budget = kMaxConvertedTypes;
    return toTypeCode(library, typeId, Walk{0, &budget});
}

TypeCodeHeader* TypeObjectToTypeCode(const TypeObject* typeObject)
{
    if (typeObject == NULL) {
        return NULL;
    }
    return TypeElementToTypeCode(typeObject->m_library, &typeObject->m_typeId);
}

/* ------------------------------------------------------------- factory */

TypeObject* TypeObjectFactoryCreateFromTypeCode(const TypeCodeHeader* typeCode)
{
    TypeObject* obj = static_cast<TypeObject*>(QNMalloc(NULL, sizeof(TypeObject)));
    if (obj == NULL) {
        return NULL;
    }
    // An alias top leaves the id as no type rather than unset bytes.
    setNoType(&obj->m_typeId);
    obj->m_library = libraryNew();
    if (obj->m_library == NULL) {
        QNDealloc(NULL, obj);
        return NULL;
    }
    // A null type code is refused inside this call, so it takes the same way out as other failures
    // and the caller gets NULL.
    const QN_INT32 r = TypeCodeToTypeLibraryElement(typeCode, obj->m_library, &obj->m_typeId);
    if (r < 0) {
        TO_LOG_ERROR("add type library failed(%d).", static_cast<int>(r));
        // Releases the library but not the object around it, which is why the separate free
        // follows. The same pair is needed wherever a type object is given up.
        TypeObjectFactoryDeleteTypeObject(obj);
        QNDealloc(NULL, obj);
        return NULL;
    }
    return obj;
}

TypeObject* TypeObjectFactoryCloneTypeObject(const TypeObject* typeObject)
{
    if (typeObject == NULL) {
        return NULL;
    }
    TypeObject* obj = static_cast<TypeObject*>(QNMalloc(NULL, sizeof(TypeObject)));
    if (obj == NULL) {
        return NULL;
    }
    // The clone always gets a library of its own, so it may be changed without effect on the
    // source, unlike an object from TypeObjectShare.
    obj->m_library = libraryNew();
    if (obj->m_library == NULL) {
        QNDealloc(NULL, obj);
        return NULL;
    }
    obj->m_typeId = typeObject->m_typeId;
    const TypeLibraryImpl* src = typeObject->m_library;
    // With nothing to copy the clone is complete: the id is set and its library is empty, even if
    // the source had none.
    if (src == NULL || src->m_element._length == 0) {
        return obj;
    }
    const DDS_ULong n = src->m_element._length;
    if (!TypeLibraryElementSeq_ensure_length(&obj->m_library->m_element, n, n)) {
        TO_LOG_ERROR("ensure typelibrary sequence length failed.");
        libraryRelease(obj->m_library);
        QNDealloc(NULL, obj);
        return NULL;
    }
    for (DDS_ULong i = 0; i < n; ++i) {
        if (!TypeLibraryElementCopy(TypeLibraryElementSeq_get_reference(&obj->m_library->m_element, i),
                                    TypeLibraryElementSeq_get_reference(&src->m_element, i))) {
            TO_LOG_ERROR("copy typelibrary element failed.");
            // Released directly and without counting holders, since no one else can know this
            // library yet.
            libraryRelease(obj->m_library);
            QNDealloc(NULL, obj);
            return NULL;
        }
    }
    return obj;
}

TypeObject* TypeObjectShare(const TypeObject* typeObject)
{
    if (typeObject == NULL) {
        return NULL;
    }
    QNMemPool* pool = QNMemPool::s_gobalMemPool;
    TypeLibraryImpl* library = typeObject->m_library;
    // Sharing needs the global pool, because the pool counts the holders. Without it the caller
    // still gets a usable object, only with a copy of the library.
    if (library == NULL || pool == NULL) {
        return TypeObjectFactoryCloneTypeObject(typeObject);
    }
    TypeObject* obj = static_cast<TypeObject*>(QNMalloc(NULL, sizeof(TypeObject)));
    if (obj == NULL) {
        return NULL;
    }
    // A result of 0 means that no holder could be added to this block, so the new object is
    // dropped and a clone returned. On success both objects point to one library, so a change made
    // through one would be seen through the other.
    if (pool->addRef(library) == 0) {
        QNDealloc(NULL, obj);
        return TypeObjectFactoryCloneTypeObject(typeObject);
    }
    obj->m_library = library;
    obj->m_typeId = typeObject->m_typeId;
    return obj;
}

namespace {

// Libraries in use by their key (an origin tag and the bytes they were built
// from), so that endpoints of one type hold one library instead of a copy
// each. An entry does not hold its library: the last holder's release takes
// it out, under the same lock as lookups that add holders.
struct SharedLibrary {
    SharedLibrary* next;
    TypeLibraryImpl* library;
    // Kept beside the library because the library alone does not say which of its elements is the
    // top type.
    TypeObjectTypeId typeId;
    // The full hash, not the bucket number, so most entries that share a bucket are passed over
    // without comparing their bytes.
    QN_UINT32 hash;
    QN_UINT32 origin;
    QN_UINT32 length;
    // The last field, since the allocation is made longer so that the whole key lies here,
    // directly behind the fixed part.
    QN_UINT8 bytes[8]; /* length bytes */
};

const QN_UINT32 kSharedBuckets = 64;
SharedLibrary* s_shared[kSharedBuckets];
// Guards the table and also the step in which a library loses its last holder. Functions that read
// or change the table must hold it.
std::mutex s_sharedLock;

QN_UINT32 keyHash(QN_UINT32 origin, const void* bytes, QN_UINT32 length)
{
    // This is the FNV-1a hash with the origin mixed into its start value, so equal bytes from
    // different origins usually land in different places. The origin is compared again in
    // findShared and need not be told apart by the hash.
    QN_UINT32 h = 2166136261u ^ origin;
    const QN_UINT8* b = static_cast<const QN_UINT8*>(bytes);
    for (QN_UINT32 i = 0; i < length; ++i) {
        h = (h ^ b[i]) * 16777619u;
    }
    return h;
}

SharedLibrary* findShared(QN_UINT32 hash, QN_UINT32 origin, const void* bytes, QN_UINT32 length)
{
    // The cheap comparisons come first, and memcmp runs only when the lengths agree, so it does
    // not read past the key of the entry. The caller holds the lock.
    for (SharedLibrary* e = s_shared[hash % kSharedBuckets]; e != NULL; e = e->next) {
        if (e->hash == hash && e->origin == origin && e->length == length && memcmp(e->bytes, bytes, length) == 0) {
            return e;
        }
    }
    return NULL;
}

// Under s_sharedLock, once the library's last holder is gone.
void forgetShared(const TypeLibraryImpl* library)
{
    // The key is not known here, so all buckets are searched for the pointer. It can stop at the
    // first hit because TypeObjectOfferShared does not enter a library twice. Following the
    // address of each link lets the first entry of a bucket be taken out like any other.
    for (QN_UINT32 i = 0; i < kSharedBuckets; ++i) {
        for (SharedLibrary** at = &s_shared[i]; *at != NULL; at = &(*at)->next) {
            if ((*at)->library == library) {
                SharedLibrary* e = *at;
                *at = e->next;
                QNDealloc(NULL, e);
                return;
            }
        }
    }
}

}  // namespace

TypeObject* TypeObjectFindShared(QN_UINT32 origin, const void* bytes, QN_UINT32 length)
{
    QNMemPool* pool = QNMemPool::s_gobalMemPool;
    if (pool == NULL || bytes == NULL) {
        return NULL;
    }
    const QN_UINT32 hash = keyHash(origin, bytes, length);
    // Allocated before the lock is taken, to keep the time under the lock short. It is given back
    // when nothing is found.
    TypeObject* obj = static_cast<TypeObject*>(QNMalloc(NULL, sizeof(TypeObject)));
    if (obj == NULL) {
        return NULL;
    }
    std::lock_guard<std::mutex> guard(s_sharedLock);
    SharedLibrary* e = findShared(hash, origin, bytes, length);
    // The holder is added while the lock is still held. If it were added later, another thread
    // could release the last holder in between and the entry would point to a freed library.
    if (e == NULL || pool->addRef(e->library) == 0) {
        QNDealloc(NULL, obj);
        return NULL;
    }
    obj->m_library = e->library;
    obj->m_typeId = e->typeId;
    return obj;
}

void TypeObjectOfferShared(const TypeObject* typeObject, QN_UINT32 origin, const void* bytes, QN_UINT32 length)
{
    QNMemPool* pool = QNMemPool::s_gobalMemPool;
    // A library whose block does not count holders cannot be shared, and one without an entry is
    // simply used by its owner alone. The call reports nothing, because failing to share changes
    // no result.
    if (pool == NULL || typeObject == NULL || typeObject->m_library == NULL || bytes == NULL ||
        !QNMemPool::countsHolders(typeObject->m_library)) {
        return;
    }
    const QN_UINT32 hash = keyHash(origin, bytes, length);
    std::lock_guard<std::mutex> guard(s_sharedLock);
    // One library may be in the table only once, or forgetShared would leave a second entry behind
    // that points to freed memory. The search covers all buckets because the other key would have
    // another hash.
    for (QN_UINT32 i = 0; i < kSharedBuckets; ++i) {
        for (SharedLibrary* e = s_shared[i]; e != NULL; e = e->next) {
            if (e->library == typeObject->m_library) {
                return; /* already offered under another key */
            }
        }
    }
    if (findShared(hash, origin, bytes, length) != NULL) {
        return; /* an equal one came first; this one stays its holders' own */
    }
    // The key is stored right behind the fixed fields. A key of 3 bytes still gets the 8 that the
    // struct declares, and one of 20 gets 20.
    SharedLibrary* e =
        static_cast<SharedLibrary*>(QNMalloc(NULL, offsetof(SharedLibrary, bytes) + (length < 8 ? 8 : length)));
    if (e == NULL) {
        return;
    }
    // Adds no holder. The entry only makes the library findable while someone else holds it, so
    // the table by itself does not keep a library alive.
    e->library = typeObject->m_library;
    e->typeId = typeObject->m_typeId;
    e->hash = hash;
    e->origin = origin;
    e->length = length;
    // The key bytes are copied, so the caller can free its buffer right after the call.
    memcpy(e->bytes, bytes, length);
    e->next = s_shared[hash % kSharedBuckets];
    s_shared[hash % kSharedBuckets] = e;
}

TypeObject* TypeObjectFactoryCreateShared(const TypeCodeHeader* typeCode)
{
    TypeObject* obj = TypeObjectFactoryCreateFromTypeCode(typeCode);
    if (obj == NULL) {
        return NULL;
    }
    // Keyed by its own CDR form: equal type codes give equal bytes.
    const QN_UINT32 size = TypeObjectGetSize(obj);
    // From here on trouble only costs the sharing: if the buffer cannot be had or the object
    // cannot be serialized, the caller gets the object it would have had anyway.
    QN_INT8* bytes = static_cast<QN_INT8*>(QNMalloc(NULL, size == 0 ? 1 : size));
    if (bytes == NULL) {
        return obj;
    }
    MessageBlock block;
    MessageBlockInit(&block, bytes, size, NULL, false);
    CDRSerializer cdr;
    CDRSerializerInitial(&cdr, &block, true);
    if (TypeObjectSerialize(obj, &cdr) == 0) {
        // The bytes actually written, not the computed size, form the key. Bytes behind them were
        // never set and would make equal types look different.
        const QN_UINT32 length = (QN_UINT32)block.m_wrPtr;
        // An equal type already in use replaces the new object, which is released. If two threads
        // both find nothing, the second offer meets the first one's entry and leaves its own
        // library unshared, so both objects work.
        TypeObject* shared = TypeObjectFindShared(kTypeObjectFromTypeCode, bytes, length);
        if (shared != NULL) {
            TypeObjectFactoryDeleteTypeObject(obj);
            QNDealloc(NULL, obj);
            obj = shared;
        } else {
            TypeObjectOfferShared(obj, kTypeObjectFromTypeCode, bytes, length);
        }
    }
    QNDealloc(NULL, bytes);
    return obj;
}

QN_INT32 TypeObjectFactoryDeleteTypeObject(TypeObject* typeObject)
{
    if (typeObject == NULL || typeObject->m_library == NULL) {
        return 0;
    }
    // The pointer is taken out of the object first, so a second call with the same object finds no
    // library and does nothing. The object itself is not freed here; that is up to the caller.
    TypeLibraryImpl* library = typeObject->m_library;
    typeObject->m_library = NULL;
    // Shared by TypeObjectShare: only the last holder tears it down. The
    // count then stands at 0; set back to 1 so the release frees the block.
    QNMemPool* pool = QNMemPool::s_gobalMemPool;
    if (pool != NULL) {
        // Dropping the last holder and removing the table entry must be one step for
        // TypeObjectFindShared, which looks up and adds holders under the same lock. Otherwise it
        // could hand out a library that is about to be torn down.
        std::lock_guard<std::mutex> guard(s_sharedLock);
        // Other holders remain, so the library and its table entry stay as they are.
        if (pool->decRef(library) != 0) {
            return 0;
        }
        forgetShared(library);
        pool->addRef(library);
    }
    TypeLibraryElementSeq* seq = &library->m_element;
    // Runs outside the lock, because by now no holder is left and the table no longer leads here.
    // The finalizer clears the library pointer of a module, so it is not released again with the
    // sequence.
    for (DDS_ULong i = 0; i < seq->_length; ++i) {
        TypeLibraryElementFinalize(TypeLibraryElementSeq_get_reference(seq, i), NULL, DDS_BOOLEAN_FALSE);
    }
    libraryRelease(library);
    return 0;
}

/* ------------------------------------------------------------- printable text */

namespace {

// Indexed by the primitive kind, 0 to 13, in the numbering of primitiveKindOf. printType checks
// the range before it uses the table.
const char* const s_primitiveStr[14] = {"no_type",   "bool",      "unsigned char",      "short", "unsigned short",
                                        "long",      "unsigned long", "long long",      "unsigned long long",
                                        "float",     "double",    "long double",        "char",  "wchar"};

const char* extensibilityText(QN_UINT16 flag)
{
    // Compares the whole flag word, not single bits: 0 is extensible, 1 is final, and other values
    // are shown as mutable.
    if (flag == 0) {
        return "DDS_EXTENSIBLE_EXTENSIBILITY";
    }
    return flag == 1 ? "DDS_FINAL_EXTENSIBILITY" : "DDS_MUTABLE_EXTENSIBILITY";
}

struct Text {
    // Points to the caller's pointer, because adding text may replace the buffer by a larger one.
    // Code that keeps a copy of the old pointer would hold a stale one.
    QN_INT8** buffer;
    QN_UINT32* length;

    // A piece that cannot be added is left out; the text goes on.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // Room for two names of full length and 128 more characters: 2 * 256 + 128 = 640. The
        // longest pieces put two names into a short frame, and vsnprintf cuts what would go
        // beyond.
        char piece[2 * QNTYPEOBJECT_NAME_SIZE + 128];
        va_list args;
        va_start(args, format);
        vsnprintf(piece, sizeof(piece), format, args);
        va_end(args);
        StoreTypeObjectPrintableContent(piece, buffer, length);
    }
};

// Composes a name into the 256-byte array; false when it does not fit.
bool composeName(QN_INT8* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool composeName(QN_INT8* name, const char* format, ...)
{
    // Composed in a local array first, so the target is left as it was when the result turns out
    // too long.
    char out[QNTYPEOBJECT_NAME_SIZE];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out, sizeof(out), format, args);
    va_end(args);
    if (n < 0 || n >= QNTYPEOBJECT_NAME_SIZE) {
        TO_LOG_ERROR("type name longer than %d characters.", QNTYPEOBJECT_NAME_SIZE - 1);
        return false;
    }
    memcpy(name, out, static_cast<size_t>(n) + 1);
    return true;
}

bool alreadyPrinted(PrintedTypeNameSet* printed, const QN_INT8* name)
{
    return printed->find(const_cast<char*>(name)) != printed->end();
}

void recordPrinted(PrintedTypeNameSet* printed, const QN_INT8* name)
{
    // Asked first to avoid an allocation for a type that was already recorded.
    if (alreadyPrinted(printed, name)) {
        return;
    }
    const size_t n = strlen(name) + 1;
    // The set stores pointers, and the name passed in lives in an array of the caller that is soon
    // reused, so the set needs a copy of its own. Without memory the name is not recorded, and the
    // type may be printed a second time.
    char* copy = static_cast<char*>(QNMalloc(NULL, static_cast<unsigned>(n)));
    if (copy == NULL) {
        return;
    }
    memcpy(copy, name, n);
    if (!printed->insert(copy).second) {
        QNDealloc(NULL, copy);
    }
}

void releasePrinted(PrintedTypeNameSet* printed)
{
    // The set does not own its strings, so they are freed one by one and the emptied pointers are
    // then dropped. This has to happen before the set itself goes away.
    for (PrintedTypeNameSet::iterator it = printed->begin(); it != printed->end(); ++it) {
        QNDealloc(NULL, *it);
    }
    printed->clear();
}

// Names of a member list's types, 256 bytes each, from one allocation.
struct MemberNames {
    QN_INT8* names = NULL;
    explicit MemberNames(DDS_ULong count)
    {
        // Taken from the heap because printing is recursive and a received type may have up to
        // 65536 members, which makes 16 MiB of names. For a count of 0 names stays NULL, so
        // callers treat NULL as a failure only when the count is not 0.
        if (count > 0) {
            names = static_cast<QN_INT8*>(QNMalloc(NULL, static_cast<unsigned>(count * QNTYPEOBJECT_NAME_SIZE)));
        }
    }
    ~MemberNames() { QNDealloc(NULL, names); }
    MemberNames(const MemberNames&) = delete;
    MemberNames& operator=(const MemberNames&) = delete;
    // Slot i starts at i * 256, so slot 2 begins at byte 512. Valid only for i below the count and
    // after the allocation was checked.
    QN_INT8* at(DDS_ULong i) { return names + i * QNTYPEOBJECT_NAME_SIZE; }
};

QN_INT32 printType(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId, Text& text, QN_INT8* name,
                   PrintedTypeNameSet* printed, QN_UINT32 depth);

void memberIdLine(Text& text, const QNMemberProperty& p)
{
    text.add("//@ID %d %s\n", static_cast<int>(p.m_memberId), (p.m_flag & QN_IS_KEY) ? " @key" : "");
}

QN_INT32 printNamedType(const TypeLibraryImpl* library, const TypeLibraryElement* e, Text& text, QN_INT8* name,
                        PrintedTypeNameSet* printed, QN_UINT32 depth)
{
    const TypeLibraryElementUnion& u = e->m_u;
    switch (e->m_d) {
    case QNENUMERATION_TYPE_ELEMENT: {
        const EnumerationType& en = u.m_enumerationType;
        // The name is returned in any case, because the referring type needs it to declare its
        // member. The definition below is added only the first time, so a type used by several
        // members is defined once in the text.
        memcpy(name, en.m_property.m_name, QNTYPEOBJECT_NAME_SIZE);
        if (alreadyPrinted(printed, name)) {
            return 0;
        }
        text.add("enum %s\n{\n", name);
        for (DDS_ULong i = 0; i < en.m_constant._length; ++i) {
            const QNEnumeratedConstant& c = en.m_constant._contiguousBuffer[i];
            // The last constant gets no comma, so the format is chosen by position.
            text.add(i + 1 < en.m_constant._length ? "\t%s = %d,\n" : "\t%s = %d\n", c.m_name,
                     static_cast<int>(c.m_value));
        }
        text.add("};");
        text.add("//@Extensibility %s @BitBound(%u) \n\n", extensibilityText(en.m_property.m_flag), en.m_bitBound);
        return 0;
    }
    case QNALIAS_TYPE_ELEMENT: {
        const QNAliasType& a = u.m_aliasType;
        memcpy(name, a.m_property.m_name, QNTYPEOBJECT_NAME_SIZE);
        if (alreadyPrinted(printed, name)) {
            return 0;
        }
        QN_INT8 base[QNTYPEOBJECT_NAME_SIZE];
        // Printing the base may add its definition to the text, so it runs before the typedef
        // line. A base of a nameless kind, such as an array, only fills in the name.
        if (printType(library, &a.m_baseType, text, base, printed, depth + 1) != 0) {
            return -1;
        }
        text.add("typedef %s %s;\n\n", base, name);
        return 0;
    }
    case QNUNION_TYPE_ELEMENT: {
        const QNUnionType& un = u.m_unionType;
        memcpy(name, un.m_property.m_name, QNTYPEOBJECT_NAME_SIZE);
        if (alreadyPrinted(printed, name)) {
            return 0;
        }
        const DDS_ULong n = un.m_member._length;
        MemberNames types(n);
        if (n > 0 && types.names == NULL) {
            return -1;
        }
        // The member types are handled before the union's own first line. Their definitions go
        // into the same text, and printed later they would land between the braces of this one.
        for (DDS_ULong i = 0; i < n; ++i) {
            if (printType(library, &un.m_member._contiguousBuffer[i].m_property.m_typeId, text, types.at(i), printed,
                          depth + 1) != 0) {
                return -1;
            }
        }
        text.add("union %s switch()\n{\n", name);
        for (DDS_ULong i = 0; i < n; ++i) {
            const QNUnionMember& m = un.m_member._contiguousBuffer[i];
            for (DDS_ULong l = 0; l < m.m_label._length; ++l) {
                text.add("case %u:\n", m.m_label._contiguousBuffer[l]);
            }
            if (m.m_property.m_flag & QN_IS_UNION_DEFAULT) {
                text.add("default:\n");
            }
            // Entry 0 is the discriminator and is printed in a form of its own; the cases start
            // with entry 1.
            if (i == 0) {
                text.add("%s %s)\n{\n", types.at(i), m.m_property.m_name);
            } else {
                text.add("\t%s %s;", types.at(i), m.m_property.m_name);
                memberIdLine(text, m.m_property);
            }
        }
        text.add("};");
        text.add("//@Extensibility %s\n\n", extensibilityText(un.m_property.m_flag));
        return 0;
    }
    case QNSTRUCTURE_TYPE_ELEMENT: {
        const QNStructureType& st = u.m_structureType;
        memcpy(name, st.m_property.m_name, QNTYPEOBJECT_NAME_SIZE);
        if (alreadyPrinted(printed, name)) {
            return 0;
        }
        QN_INT8 base[QNTYPEOBJECT_NAME_SIZE];
        // For a struct without a base this only yields the name of kind 0, which the header line
        // below then does not use.
        if (printType(library, &st.m_baseType, text, base, printed, depth + 1) != 0) {
            return -1;
        }
        const DDS_ULong n = st.m_member._length;
        MemberNames types(n);
        if (n > 0 && types.names == NULL) {
            return -1;
        }
        for (DDS_ULong i = 0; i < n; ++i) {
            // As with unions, a first pass emits the definitions the members need and collects
            // their names, and a second pass prints the body from those names.
            if (printType(library, &st.m_member._contiguousBuffer[i].m_property.m_typeId, text, types.at(i), printed,
                          depth + 1) != 0) {
                return -1;
            }
        }
        if (st.m_baseType.m_d != 0) {
            text.add("struct %s : %s\n{\n", name, base);
        } else {
            text.add("struct %s\n{\n", name);
        }
        for (DDS_ULong i = 0; i < n; ++i) {
            const QNMember& m = st.m_member._contiguousBuffer[i];
            text.add("\t%s %s;", types.at(i), m.m_property.m_name);
            memberIdLine(text, m.m_property);
        }
        text.add("};");
        text.add("//@Extensibility %s\n\n", extensibilityText(st.m_property.m_flag));
        return 0;
    }
    case QNMODULE_ELEMENT: {
        const ModuleElement& mod = u.m_mod;
        memcpy(name, mod.m_name, QNTYPEOBJECT_NAME_SIZE);
        text.add("moudle %s {\n", name);
        // Each named element of the module, by its own id in the module's library.
        if (mod.m_library != NULL) {
            for (DDS_ULong i = 0; i < mod.m_library->m_element._length; ++i) {
                const TypeLibraryElement* inner = &mod.m_library->m_element._contiguousBuffer[i];
                const TypeObjectTypeId* id = ownTypeId(inner);
                QN_INT8 innerName[QNTYPEOBJECT_NAME_SIZE];
                if (id == NULL || printType(mod.m_library, id, text, innerName, printed, depth + 1) != 0) {
                    return -1;
                }
            }
        }
        text.add("};// end %s\n", name);
        return 0;
    }
    default:
        return -1;
    }
}

QN_INT32 printType(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId, Text& text, QN_INT8* name,
                   PrintedTypeNameSet* printed, QN_UINT32 depth)
{
    if (depth > kMaxRecursion) {
        // A received library may name types that refer back to themselves.
        TO_LOG_ERROR("type references nested deeper than %u.", kMaxRecursion);
        return -1;
    }
    // Primitive types add nothing to the text and just give their name. The lower limit is needed
    // because the kind is signed and serves as an index.
    if (typeId->m_d >= 0 && typeId->m_d < static_cast<QN_INT16>(kFirstConstructedKind)) {
        memcpy(name, s_primitiveStr[typeId->m_d], strlen(s_primitiveStr[typeId->m_d]) + 1);
        return 0;
    }
    const TypeLibraryElement* e = findType(library, typeId, 0);
    if (e == NULL) {
        return -1;
    }
    const TypeLibraryElementUnion& u = e->m_u;
    // Arrays, sequences and strings have no definition of their own in the text. The element's
    // name is collected here and turned into an expression such as sequence<long, 10> for the
    // place where the type is used.
    QN_INT8 element[QNTYPEOBJECT_NAME_SIZE];
    switch (e->m_d) {
    case QNARRAY_TYPE_ELEMENT: {
        if (printType(library, &u.m_arrayType.m_elementType, text, element, printed, depth + 1) != 0) {
            return -1;
        }
        size_t used = strlen(element);
        // Adds one pair of brackets per dimension: an element named long with bounds 2 and 3
        // becomes long[2][3]. A name that does not fit fails the printing instead of being cut.
        for (DDS_ULong i = 0; i < u.m_arrayType.m_bound._length; ++i) {
            const int n = snprintf(element + used, sizeof(element) - used, "[%u]",
                                   u.m_arrayType.m_bound._contiguousBuffer[i]);
            if (n < 0 || static_cast<size_t>(n) >= sizeof(element) - used) {
                TO_LOG_ERROR("type name longer than %d characters.", QNTYPEOBJECT_NAME_SIZE - 1);
                return -1;
            }
            used += static_cast<size_t>(n);
        }
        memcpy(name, element, used + 1);
        return 0;
    }
    case QNSEQUENCE_TYPE_ELEMENT:
        if (printType(library, &u.m_sequenceType.m_elementType, text, element, printed, depth + 1) != 0) {
            return -1;
        }
        return composeName(name, "sequence<%s, %u>", element, u.m_sequenceType.m_bound) ? 0 : -1;
    case QNSTRING_TYPE_ELEMENT:
        if (printType(library, &u.m_stringType.m_elementType, text, element, printed, depth + 1) != 0) {
            return -1;
        }
        return composeName(name, "string<%s, %u>", element, u.m_stringType.m_bound) ? 0 : -1;
    default:
        if (printNamedType(library, e, text, name, printed, depth) != 0) {
            return -1;
        }
        // Recorded only after the definition has been printed completely. A type that refers back
        // to itself is therefore not found in the set while it is being printed, and the depth
        // limit is what ends that case.
        recordPrinted(printed, name);
        return 0;
    }
}

}  // namespace

QN_INT32 StoreTypeObjectPrintableContent(const QN_INT8* content, QN_INT8** buffer, QN_UINT32* length)
{
    if (content == NULL || buffer == NULL || *buffer == NULL || length == NULL) {
        return -1;
    }
    // The end of the text is found by its NUL, so the buffer must hold a terminated string from
    // the start, and the cost of each addition grows with the text already there.
    const size_t used = strlen(*buffer);
    const size_t n = strlen(content);
    QN_UINT64 tried = 0;
    // The need is computed in 64 bits and includes the NUL. With a capacity of 128, 100 characters
    // present and 60 to add, 161 bytes are needed and the buffer grows to 256. Both the pointer
    // and the length may have changed after this call.
    if (!TextBufferEnsure(buffer, length, static_cast<QN_UINT64>(used) + n + 1, &tried)) {
        TO_LOG_ERROR("malloc for idl string buffer failed(%d).", static_cast<int>(tried));
        return -1;
    }
    memcpy(*buffer + used, content, n + 1);
    return 0;
}

QN_INT32 GetTypeIdPrintableString(const TypeLibraryImpl* library, const TypeObjectTypeId* typeId, QN_INT8** buffer,
                                  QN_UINT32* length, QN_INT8* name, PrintedTypeNameSet* printedName)
{
    if (typeId == NULL || name == NULL || printedName == NULL) {
        return -1;
    }
    // The definitions go to the buffer while the name of the type itself goes to name. The set is
    // the caller's and can be kept over several calls to avoid repeated definitions; its strings
    // must then be released by the caller.
    Text text{buffer, length};
    return printType(library, typeId, text, name, printedName, 0);
}

QN_INT8* GetTypeObjectPrintableString(const TypeObject* typeObject)
{
    if (typeObject == NULL) {
        return NULL;
    }
    QN_UINT32 length = 128;
    QN_INT8* buffer = static_cast<QN_INT8*>(QNMalloc(NULL, length));
    if (buffer == NULL) {
        return NULL;
    }
    // Needed before anything is added, as the text is extended from its NUL.
    buffer[0] = '\0';
    PrintedTypeNameSet printed;
    QN_INT8 name[QNTYPEOBJECT_NAME_SIZE];
    const QN_INT32 r =
        GetTypeIdPrintableString(typeObject->m_library, &typeObject->m_typeId, &buffer, &length, name, &printed);
    // Done before the result is checked, so the recorded names are freed on failure as well.
    releasePrinted(&printed);
    if (r != 0) {
        QNDealloc(NULL, buffer);
        return NULL;
    }
    const TypeObjectTypeId& top = typeObject->m_typeId;
    // These top types produce a name but no definition, so the text would stay empty. A
    // declaration is added instead, for example "long value;".
    if (idIsPrimitiveOnWire(&top) || top.m_d == QNSTRING_TYPE_ELEMENT) {
        StoreTypeObjectPrintableContent(name, &buffer, &length);
        StoreTypeObjectPrintableContent(" value;\n\n", &buffer, &length);
    }
    return buffer;
}

void ReleaseTypeObjectPrintableString(QN_INT8* buffer)
{
    QNDealloc(NULL, buffer);
}

/* ------------------------------------------------------------- assignability */

namespace {

// Shared ids let a small received library ask for exponentially many
// comparisons; each decision has a budget of comparisons.
const QN_UINT32 kMaxComparisons = 65536;

QN_UINT32& comparisonBudget()
{
    // One counter per thread, so comparisons in different threads need no lock and do not use up
    // each other's steps. It starts at 0, which means that nothing can be compared until a
    // BudgetScope has filled it.
    static thread_local QN_UINT32 budget = 0;
    return budget;
}

struct BudgetScope {
    // Belongs at the public entry points only. The recursive functions call each other directly
    // and not through those entries; otherwise each level would refill the budget and the limit
    // would have no effect.
    BudgetScope() { comparisonBudget() = kMaxComparisons; }
};

// Decides whether data of type 2 can be taken as type 1: 0 means yes, anything else no. The sides
// are not interchangeable, as the bounds and the key rules below show.
QN_INT32 assignable(const TypeLibraryImpl* l1, const TypeObjectTypeId* id1, const TypeLibraryElement* e1,
                    const TypeLibraryImpl* l2, const TypeObjectTypeId* id2, const TypeLibraryElement* e2,
                    QN_UINT32 depth);

const TypeLibraryElement* elementOf(const TypeLibraryImpl* library, const TypeObjectTypeId* id)
{
    // NULL for a primitive id and also for an id that the library does not know. The callers tell
    // the two apart by testing the id, and treat an unknown constructed type as not assignable.
    return TypeIdIsPrimitiveType(id) ? NULL : findType(library, id, 0);
}

QN_INT32 strongAssignable(const TypeLibraryImpl* l1, const TypeObjectTypeId* id1, const TypeLibraryElement* e1,
                          const TypeLibraryImpl* l2, const TypeObjectTypeId* id2, const TypeLibraryElement* e2,
                          QN_UINT32 depth)
{
    // Used where types are nested, as for elements of collections and members compared by
    // position. Two mutable types may differ as far as assignable permits; otherwise the ids must
    // be equal, which means the same definition.
    bool mutable1 = false, mutable2 = false;
    if (!TypeIdIsPrimitiveType(id1)) {
        const QNType* t = TypeLibraryElementBaseType(const_cast<TypeLibraryElement*>(e1));
        // Covers a missing element as well, because the accessor returns NULL for NULL.
        if (t == NULL) {
            return -1;
        }
        mutable1 = (t->m_property.m_flag & QN_IS_MUTABLE) != 0;
    }
    if (!TypeIdIsPrimitiveType(id2)) {
        const QNType* t = TypeLibraryElementBaseType(const_cast<TypeLibraryElement*>(e2));
        if (t == NULL) {
            return -1;
        }
        mutable2 = (t->m_property.m_flag & QN_IS_MUTABLE) != 0;
    }
    if (mutable1 && mutable2) {
        return assignable(l1, id1, e1, l2, id2, e2, depth + 1);
    }
    return TypeIdCompare(id1, id2);
}

QN_INT32 strongOfIds(const TypeLibraryImpl* l1, const TypeObjectTypeId* id1, const TypeLibraryImpl* l2,
                     const TypeObjectTypeId* id2, QN_UINT32 depth)
{
    return strongAssignable(l1, id1, elementOf(l1, id1), l2, id2, elementOf(l2, id2), depth);
}

QN_INT32 enumAssignable(const EnumerationType& a, const EnumerationType& b, const TypeObjectTypeId* id1,
                        const TypeObjectTypeId* id2)
{
    // Types of different extensibility do not match, so below this line one flag word speaks for
    // both sides.
    if (a.m_property.m_flag != b.m_property.m_flag) {
        return -1;
    }
    if (a.m_property.m_flag & QN_IS_FINAL) {
        return TypeIdCompare(id1, id2);
    }
    const QNEnumeratedConstant* ca = a.m_constant._contiguousBuffer;
    const QNEnumeratedConstant* cb = b.m_constant._contiguousBuffer;
    if (a.m_property.m_flag & QN_IS_MUTABLE) {
        for (DDS_ULong i = 0; i < a.m_constant._length; ++i) {
            for (DDS_ULong j = 0; j < b.m_constant._length; ++j) {
                const bool sameName = strcmp(ca[i].m_name, cb[j].m_name) == 0;
                // Names and values must pair up one to one: A = 0 against A = 1 fails, and so does
                // A = 0 against B = 0. A pair that differs in both says nothing and is passed
                // over.
                if (sameName != (ca[i].m_value == cb[j].m_value)) {
                    return -1;
                }
            }
        }
    }
    // Runs for mutable enumerations too, after the pair test. The constants in the positions that
    // both have must be equal, and extra ones at the end are accepted: {A = 0, B = 1} matches {A =
    // 0, B = 1, C = 2}.
    for (DDS_ULong i = 0; i < a.m_constant._length && i < b.m_constant._length; ++i) {
        if (strcmp(ca[i].m_name, cb[i].m_name) != 0 || ca[i].m_value != cb[i].m_value) {
            return -1;
        }
    }
    return 0;
}

QN_INT32 expand(const TypeLibraryImpl* library, const QNStructureType* src, QNStructureType* dst, QN_UINT32 depth);

// A working structure record: the property and base of one, no members yet.
struct WorkingStruct {
    QNStructureType rec;
    explicit WorkingStruct(const QNStructureType& from)
    {
        // Members are left out on purpose: expand fills them in, first those of the bases and then
        // those of the type itself, into a list that belongs to this record and is released with
        // it.
        rec.m_property = from.m_property;
        rec.m_baseType = from.m_baseType;
        QNAnnotationUsageSeq_initialize(&rec.m_annotation);
        QNMemberSeq_initialize(&rec.m_member);
    }
    ~WorkingStruct()
    {
        QNMemberSeq_finalize(&rec.m_member);
        QNAnnotationUsageSeq_finalize(&rec.m_annotation);
    }
    WorkingStruct(const WorkingStruct&) = delete;
    WorkingStruct& operator=(const WorkingStruct&) = delete;
};

QN_INT32 structAssignable(const TypeLibraryImpl* l1, const QNStructureType& a, const TypeLibraryImpl* l2,
                          const QNStructureType& b, QN_UINT32 depth)
{
    WorkingStruct w1(a), w2(b);
    if (a.m_property.m_flag != b.m_property.m_flag) {
        return -1;
    }
    // Members inherited from bases count like own ones, so both types are flattened before they
    // are compared. The result codes differ only to show which side failed.
    if (expand(l1, &a, &w1.rec, depth + 1) != 0) {
        TO_LOG_ERROR("expand type1 failed(%s).", a.m_property.m_name);
        return -2;
    }
    if (expand(l2, &b, &w2.rec, depth + 1) != 0) {
        TO_LOG_ERROR("expand type1 failed(%s).", b.m_property.m_name);
        return -3;
    }
    const QNMemberSeq& m1 = w1.rec.m_member;
    const QNMemberSeq& m2 = w2.rec.m_member;
    auto samePosition = [&](DDS_ULong i) -> QN_INT32 {
        const QNMemberProperty& p = m1._contiguousBuffer[i].m_property;
        const QNMemberProperty& q = m2._contiguousBuffer[i].m_property;
        // Compares name, member id and flags before the types, which spares the library lookups
        // when the members differ anyway.
        if (strcmp(p.m_name, q.m_name) != 0 || p.m_memberId != q.m_memberId || p.m_flag != q.m_flag) {
            return -1;
        }
        return strongOfIds(l1, &p.m_typeId, l2, &q.m_typeId, depth);
    };
    const QN_UINT16 flag = a.m_property.m_flag;
    if (flag & QN_IS_FINAL) {
        // A final struct allows no additional members, so the lengths must agree before the
        // members are compared.
        if (m1._length != m2._length) {
            return -1;
        }
        for (DDS_ULong i = 0; i < m1._length; ++i) {
            const QN_INT32 r = samePosition(i);
            if (r != 0) {
                return r;
            }
        }
    } else if (flag & QN_IS_MUTABLE) {
        bool anyCommon = false;
        for (DDS_ULong i = 0; i < m1._length; ++i) {
            const QNMemberProperty& p = m1._contiguousBuffer[i].m_property;
            bool matched = false;
            for (DDS_ULong j = 0; j < m2._length; ++j) {
                const QNMemberProperty& q = m2._contiguousBuffer[j].m_property;
                // Members of mutable structs are matched by id and may stand in any order. Once
                // the ids agree, the names must agree as well.
                if (p.m_memberId != q.m_memberId) {
                    continue;
                }
                // A key of type 1 must be a key of type 2 as well. The reverse is not asked for
                // here.
                if (strcmp(p.m_name, q.m_name) != 0 || ((p.m_flag & QN_IS_KEY) && !(q.m_flag & QN_IS_KEY))) {
                    return -1;
                }
                const QN_INT32 r = assignable(l1, &p.m_typeId, elementOf(l1, &p.m_typeId), l2, &q.m_typeId,
                                              elementOf(l2, &q.m_typeId), depth + 1);
                if (r != 0) {
                    return r;
                }
                matched = true;
            }
            // A member of type 1 that type 2 lacks is accepted unless it is a key.
            if (!matched && (p.m_flag & QN_IS_KEY)) {
                return -1;
            }
            anyCommon = anyCommon || matched;
        }
        // Two mutable structs that share no member id do not match; this includes the case that
        // one of them is empty.
        if (!anyCommon) {
            return -1;
        }
    }
    // Reached for each kind of extensibility. For types that are neither final nor mutable it is
    // the whole test: the members in the positions both have must agree, so {x} matches {x, y}.
    for (DDS_ULong i = 0; i < m1._length && i < m2._length; ++i) {
        const QN_INT32 r = samePosition(i);
        if (r != 0) {
            return r;
        }
    }
    return 0;
}

QN_INT32 assignable(const TypeLibraryImpl* l1, const TypeObjectTypeId* id1, const TypeLibraryElement* e1,
                    const TypeLibraryImpl* l2, const TypeObjectTypeId* id2, const TypeLibraryElement* e2,
                    QN_UINT32 depth)
{
    if (depth > kMaxRecursion) {
        // Ids of a received library may refer to each other in a cycle.
        TO_LOG_ERROR("type references nested deeper than %u.", kMaxRecursion);
        return -1;
    }
    if (comparisonBudget() == 0) {
        TO_LOG_ERROR("type comparison needs more than %u steps.", kMaxComparisons);
        return -1;
    }
    // Each call costs one step, including those that only look through an alias, so a chain of
    // aliases uses up budget as well as depth.
    --comparisonBudget();
    // Aliases are replaced by the type they stand for, first on the left and then on the right,
    // before kinds are compared. An alias thus matches its own base type.
    if (e1 != NULL && e1->m_d == QNALIAS_TYPE_ELEMENT) {
        const TypeObjectTypeId* base = &e1->m_u.m_aliasType.m_baseType;
        return assignable(l1, base, elementOf(l1, base), l2, id2, e2, depth + 1);
    }
    if (e2 != NULL && e2->m_d == QNALIAS_TYPE_ELEMENT) {
        const TypeObjectTypeId* base = &e2->m_u.m_aliasType.m_baseType;
        return assignable(l1, id1, e1, l2, base, elementOf(l2, base), depth + 1);
    }
    if (TypeIdIsPrimitiveType(id1)) {
        // Primitive types must be the same; there is no widening from a 16-bit to a 32-bit
        // integer. A primitive on the right against a constructed type on the left has no element
        // and fails in the next test.
        return TypeIdIsPrimitiveType(id2) ? TypeIdCompare(id1, id2) : -1;
    }
    if (e1 == NULL || e2 == NULL || e1->m_d != e2->m_d) {
        return -1;
    }
    const TypeLibraryElementUnion& a = e1->m_u;
    const TypeLibraryElementUnion& b = e2->m_u;
    QN_INT32 r;
    switch (e1->m_d) {
    case QNENUMERATION_TYPE_ELEMENT:
        return enumAssignable(a.m_enumerationType, b.m_enumerationType, id1, id2);
    case QNARRAY_TYPE_ELEMENT:
        r = strongOfIds(l1, &a.m_arrayType.m_elementType, l2, &b.m_arrayType.m_elementType, depth);
        if (r != 0) {
            return r;
        }
        // Arrays need the same number of dimensions and the same sizes, since their length is part
        // of the type.
        return DDS_ULongSeq_compare(&a.m_arrayType.m_bound, &b.m_arrayType.m_bound) == 0 ? 0 : -1;
    case QNSEQUENCE_TYPE_ELEMENT:
        r = strongOfIds(l1, &a.m_sequenceType.m_elementType, l2, &b.m_sequenceType.m_elementType, depth);
        if (r != 0) {
            return r;
        }
        // The receiving side must have room for the longest sequence of the other: a bound of 10
        // accepts one of 5, but not the other way round. Strings follow the same rule.
        return a.m_sequenceType.m_bound >= b.m_sequenceType.m_bound ? 0 : -1;
    case QNSTRING_TYPE_ELEMENT:
        return a.m_stringType.m_elementType.m_d == b.m_stringType.m_elementType.m_d &&
                       a.m_stringType.m_bound >= b.m_stringType.m_bound
                   ? 0
                   : -1;
    case QNSTRUCTURE_TYPE_ELEMENT:
        return structAssignable(l1, a.m_structureType, l2, b.m_structureType, depth);
    default:
        return -1;
    }
}

QN_INT32 expand(const TypeLibraryImpl* library, const QNStructureType* src, QNStructureType* dst, QN_UINT32 depth)
{
    if (depth > kMaxRecursion) {
        TO_LOG_ERROR("type references nested deeper than %u.", kMaxRecursion);
        return -1;
    }
    // The base is handled before the type's own members, so the result starts with the members of
    // the outermost base. This order counts, because struct members are also compared by position.
    if (src->m_baseType.m_d != 0) {
        const TypeLibraryElement* base = findType(library, &src->m_baseType, 0);
        // A base must be a struct held in the same library. An alias to a struct is not looked
        // through here and fails.
        if (base == NULL || base->m_d != QNSTRUCTURE_TYPE_ELEMENT) {
            TO_LOG_ERROR("invalid base type(%d, %d)", base != NULL ? 1 : 0,
                         base != NULL ? static_cast<int>(base->m_d) : 0);
            return -1;
        }
        if (expand(library, &base->m_u.m_structureType, dst, depth + 1) != 0) {
            TO_LOG_ERROR("expand base type(%s) failed.", base->m_u.m_structureType.m_property.m_name);
            return -2;
        }
    }
    QNMemberSeq* out = &dst->m_member;
    for (DDS_ULong i = 0; i < src->m_member._length; ++i) {
        if (out->_length == out->_maximum) {
            // Grows by doubling, as AddElementToTypeLibrary does. When a step fails, the members
            // appended so far stay in dst, and its owner releases them.
            const DDS_ULong newMax = out->_length == 0 ? 1 : out->_length * 2;
            if (!QNMemberSeq_set_maximum(out, newMax)) {
                TO_LOG_ERROR("set member max size failed(%d).", static_cast<int>(newMax));
                return -2;
            }
        }
        if (!QNMemberSeq_append(out, &src->m_member._contiguousBuffer[i])) {
            TO_LOG_ERROR("append member failed(%d, %d).", static_cast<int>(out->_length),
                         static_cast<int>(out->_maximum));
            return -3;
        }
    }
    return 0;
}

}  // namespace

QN_INT32 ExpandBaseTypeMemberToStructType(const TypeLibraryImpl* library, const QNStructureType* src,
                                          QNStructureType* dst)
{
    if (src == NULL || dst == NULL) {
        return -1;
    }
    // Members are added behind those dst already has, and its name, flag and base are not touched,
    // so dst must be initialized and is normally empty.
    return expand(library, src, dst, 0);
}

QN_INT32 TypeLibraryElementAssignableFrom(const TypeLibraryImpl* library1, const TypeObjectTypeId* typeId1,
                                          const TypeLibraryElement* element1, const TypeLibraryImpl* library2,
                                          const TypeObjectTypeId* typeId2, const TypeLibraryElement* element2)
{
    if (typeId1 == NULL || typeId2 == NULL) {
        return -1;
    }
    // Fills the step counter of this thread for one decision. The elements passed in must be those
    // that belong to the ids, or NULL for primitive types, as no lookup is made for the top level.
    BudgetScope budget;
    return assignable(library1, typeId1, element1, library2, typeId2, element2, 0);
}

QN_INT32 TypeLibraryElementStrongAssignableFrom(const TypeLibraryImpl* library1, const TypeObjectTypeId* typeId1,
                                                const TypeLibraryElement* element1,
                                                const TypeLibraryImpl* library2, const TypeObjectTypeId* typeId2,
                                                const TypeLibraryElement* element2)
{
    if (typeId1 == NULL || typeId2 == NULL) {
        return -1;
    }
    BudgetScope budget;
    // Differs from the entry above in the first step only: unless both types are mutable, their
    // ids must be equal.
    return strongAssignable(library1, typeId1, element1, library2, typeId2, element2, 0);
}

QN_INT32 TypeObjectAssignableFrom(const TypeObject* type1, const TypeObject* type2)
{
    if (type1 == NULL || type2 == NULL) {
        return -1;
    }
    BudgetScope budget;
    // Looks up both top elements first. If an id is missing from its library the element is NULL,
    // and the comparison ends as not assignable instead of failing in some other way.
    return assignable(type1->m_library, &type1->m_typeId, elementOf(type1->m_library, &type1->m_typeId),
                      type2->m_library, &type2->m_typeId, elementOf(type2->m_library, &type2->m_typeId), 0);
}
