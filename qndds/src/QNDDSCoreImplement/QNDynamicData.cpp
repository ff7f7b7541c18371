// Dynamic data: records laid out from a type code, member access, the CDR
// form and sizes, and the text forms.
#include "QNDynamicData.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "QNMemPool.h"
#include "QNSequenceImpl.h"
#include "TypeCodeImpl.h"

// Holds samples whose layout is known only at run time. Binding a type code gives a data object
// its member records, and nested data objects for constructed and collection members. Accessors
// find a record by name or index and read or change its bytes; the CDR and size walks pass over
// the used records in order, and the text forms print them. Binding comes before member access.
// Packed values of primitive collections lie in the holding member's variable part, with their
// element count in the nested data's _initialMemberCount. A parent owns its nested data, while
// type codes are only referenced.
const QNDynamicDataProperty_t DEFAULT_DYNAMIC_DATA_PROPERTY = {0, 256, 16};

namespace {

// Bytes a record can hold inside itself. Texts that fit stay there and larger ones go to the
// variable part; packed collection values use the variable part whatever their size.
const DDS_Long kFixed = QNDYNAMICDATA_FIXED_PART_SIZE;
// Bounds on what a received sample may make us allocate.
const DDS_ULong kMaxElements = 1u << 24;

// The list must stay in step with widthOf, which gives a width above 0 for exactly these kinds:
// other code here takes width 0 to mean that a kind is not primitive.
bool isPrimitive(TCTypeKind k)
{
    switch (k) {
    case DDS_TK_BOOLEAN:
    case DDS_TK_CHAR:
    case DDS_TK_UCHAR:
    case DDS_TK_SHORT:
    case DDS_TK_USHORT:
    case DDS_TK_INT:
    case DDS_TK_UINT:
    case DDS_TK_ENUM:
    case DDS_TK_FLOAT:
    case DDS_TK_DOUBLE:
    case DDS_TK_LONGLONG:
    case DDS_TK_ULONGLONG:
        return true;
    default:
        return false;
    }
}

// The same number serves as the bytes copied in and out, the CDR size and, in the size walks, the
// alignment. An enum counts as 4 bytes, like an int.
DDS_Long widthOf(TCTypeKind k)
{
    switch (k) {
    case DDS_TK_BOOLEAN:
    case DDS_TK_CHAR:
    case DDS_TK_UCHAR:
        return 1;
    case DDS_TK_SHORT:
    case DDS_TK_USHORT:
        return 2;
    case DDS_TK_INT:
    case DDS_TK_UINT:
    case DDS_TK_ENUM:
    case DDS_TK_FLOAT:
        return 4;
    case DDS_TK_DOUBLE:
    case DDS_TK_LONGLONG:
    case DDS_TK_ULONGLONG:
        return 8;
    default:
        return 0;
    }
}

// These kinds are walked record by record through their own nested data. A value type differs from
// a struct in that its record 0 is the base part, which shifts its own members by one.
bool isConstructed(TCTypeKind k)
{
    return k == DDS_TK_STRUCT || k == DDS_TK_UNION || k == DDS_TK_VALUETYPE;
}

bool isCollection(TCTypeKind k)
{
    return k == DDS_TK_ARRAY || k == DDS_TK_SEQUENCE;
}

// Setters treat int and enum as one kind, as both are 4 bytes wide: this is how the Int32 setter
// can fill an enum member. The getters do not use this rule and want the exact kind, so that
// member is read back with QNDynamicDataGetEnum.
bool sameSetterKind(TCTypeKind stored, TCTypeKind wanted)
{
    if (stored == wanted) {
        return true;
    }
    return (stored == DDS_TK_INT && wanted == DDS_TK_ENUM) || (stored == DDS_TK_ENUM && wanted == DDS_TK_INT);
}

// Null maps to DDS_TK_NULL, so callers can ask for the kind of a type that may be absent without a
// check of their own.
TCTypeKind kindOf(const TypeCodeHeader* tc)
{
    return tc != NULL ? tc->m_tcType : DDS_TK_NULL;
}

// A block size: the smallest multiple of 64 that holds n bytes.
DDS_ULong roundUp64(DDS_ULong n)
{
    // Adding 63 and clearing the low six bits rounds up: 1 gives 64, 64 stays 64 and 65 gives 128.
    // Above 0xFFFFFFC0 the sum wraps to 0, which ensureVariablePart takes as a failure.
    return (n + 63u) & ~63u;
}

// Makes the record's variable part hold at least n bytes (a multiple of 64);
// the old content goes when the block is replaced.
bool ensureVariablePart(QNDynamicDataMember* m, DDS_ULong n)
{
    // A request for 0 bytes succeeds without a block, so _variablePart may still be null
    // afterwards. A block that is large enough is kept with its old bytes, so the caller must
    // write the whole range it then declares in _memberSize.
    if (n <= static_cast<DDS_ULong>(m->_variablePartSize) && (n == 0 || m->_variablePart != NULL)) {
        return true;
    }
    const DDS_ULong size = roundUp64(n);
    // The size is kept in a signed 32-bit field, hence the upper limit.
    if (size == 0 || size > 0x7FFFFFFFu) {
        return false;
    }
    // The new block is obtained and zeroed before the old one is given back, so a failed
    // allocation leaves the record as it was.
    DDS_Char* block = static_cast<DDS_Char*>(QNMalloc(NULL, static_cast<unsigned>(size)));
    if (block == NULL) {
        return false;
    }
    memset(block, 0, size);
    QNDealloc(NULL, m->_variablePart);
    m->_variablePart = block;
    m->_variablePartSize = static_cast<DDS_Long>(size);
    return true;
}

// Picks the place by size alone, which suits texts: a short text is in the fixed part even when an
// older, longer one left a variable block behind. Packed primitive arrays and sequences do not
// follow this rule and must be read from _variablePart directly.
const DDS_Char* valueBytes(const QNDynamicDataMember* m)
{
    return m->_memberSize <= kFixed ? m->_fixedPart : m->_variablePart;
}

// Frees what the record owns: its block and its nested data with everything below it. Kind, key
// flag, _memberSize and the fixed bytes stay as they are, so a record that lives on must be given
// a new size or be zeroed next.
void memberRelease(QNDynamicDataMember* m)
{
    QNDealloc(NULL, m->_variablePart);
    m->_variablePart = NULL;
    m->_variablePartSize = 0;
    if (m->_relatedData != NULL) {
        QNDynamicDataDelete(m->_relatedData);
        m->_relatedData = NULL;
    }
}

// Overwrites the pointers without freeing them: a record in use has to pass through memberRelease
// first, or its block and nested data are lost. New records go straight through it, so nothing
// relies on what the allocator left in them.
void memberZero(QNDynamicDataMember* m)
{
    memset(m, 0, sizeof(*m));
    m->_memberType = DDS_TK_NULL;
}

// Records are released one by one before the array that contains them. An array that is not owned
// is just let go, with its records untouched. Both counts drop to 0 and the pointer to null, so a
// second call finds nothing to free; _properties and _ownedBuffer are kept.
void releaseRecords(QNDynamicDataBuffer* b)
{
    if (b->_membersBuffer != NULL && b->_ownedBuffer) {
        for (DDS_Long i = 0; i < b->_ownedCount; ++i) {
            memberRelease(&b->_membersBuffer[i]);
        }
        QNDealloc(NULL, b->_membersBuffer);
    }
    b->_membersBuffer = NULL;
    b->_ownedCount = 0;
    b->_usedCount = 0;
}

// count zeroed records, or false.
bool allocRecords(QNDynamicDataBuffer* b, DDS_Long count)
{
    // The old array pointer is dropped, not freed, so callers run releaseRecords before this. A
    // count of 0 or less succeeds with no records. _usedCount is left to the caller.
    b->_membersBuffer = NULL;
    b->_ownedCount = 0;
    if (count <= 0) {
        return true;
    }
    // The product is formed in 64 bits and then limited: a 32-bit product of a large count could
    // wrap to a small size, and the loop below would write past the block.
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(QNDynamicDataMember);
    if (bytes > 0x7FFFFFFFu) {
        return false;
    }
    b->_membersBuffer = static_cast<QNDynamicDataMember*>(QNMalloc(NULL, static_cast<unsigned>(bytes)));
    if (b->_membersBuffer == NULL) {
        return false;
    }
    for (DDS_Long i = 0; i < count; ++i) {
        memberZero(&b->_membersBuffer[i]);
    }
    b->_ownedCount = count;
    return true;
}

// The type of record r of data bound to type (NULL when none).
const TypeCodeHeader* recordType(const TypeCodeHeader* type, DDS_Long r)
{
    // A value type's record 0 is its base part, so member n of the type sits in record n + 1:
    // record 3 is described by member 2. For a collection the element type answers for each
    // record, and a plain primitive or string type describes its single record itself.
    switch (kindOf(type)) {
    case DDS_TK_VALUETYPE:
        return r == 0 ? TypeCodeGetBaseType(type) : TypeCodeGetMemberType(type, static_cast<QN_UINT32>(r - 1));
    case DDS_TK_STRUCT:
    case DDS_TK_UNION:
        return TypeCodeGetMemberType(type, static_cast<QN_UINT32>(r));
    case DDS_TK_ARRAY:
    case DDS_TK_SEQUENCE:
        return TypeCodeGetElementType(type);
    default:
        return type;
    }
}

const TypeCodeHeader* elementType(const QNDynamicData* nested)
{
    return nested != NULL ? TypeCodeGetElementType(nested->_type) : NULL;
}

TCTypeKind elementKind(const QNDynamicData* nested)
{
    return kindOf(elementType(nested));
}

// Elements of a primitive array or sequence member whose values are stored:
// the element count, never more than the bytes held.
DDS_ULong storedElements(const QNDynamicDataMember* m)
{
    // A fresh array already has its full count in _initialMemberCount but no bytes yet, so the
    // count alone cannot be trusted for reading. With a count of 10, width 4 and _memberSize 12,
    // held is 3 and the result is 3.
    const QNDynamicData* nested = m->_relatedData;
    const DDS_Long width = widthOf(elementKind(nested));
    if (nested == NULL || width == 0 || nested->_buffer._properties._initialMemberCount <= 0) {
        return 0;
    }
    const DDS_ULong count = static_cast<DDS_ULong>(nested->_buffer._properties._initialMemberCount);
    const DDS_ULong held = m->_variablePart == NULL
                               ? 0
                               : static_cast<DDS_ULong>(m->_memberSize < m->_variablePartSize ? m->_memberSize
                                                                                               : m->_variablePartSize) /
                                     static_cast<DDS_ULong>(width);
    return count < held ? count : held;
}

// Makes no range check: i must be below _ownedCount. Const data still yields a writable record, so
// functions that only read should keep the result const.
QNDynamicDataMember* recordAt(const QNDynamicData* d, DDS_Long i)
{
    return &d->_buffer._membersBuffer[i];
}

}  // namespace

void QNDynamicDataPropertyInitialize(QNDynamicDataProperty_t* property)
{
    if (property != NULL) {
        *property = DEFAULT_DYNAMIC_DATA_PROPERTY;
    }
}

// Drops the present records and starts over with the property's number of empty ones, none of them
// in use. The buffer has to be valid or zeroed on entry, since releaseRecords reads its pointer
// and _ownedBuffer before they are set anew.
DDS_Boolean QNDynamicDataBufferInitialize(QNDynamicDataBuffer* buffer, const QNDynamicDataProperty_t* property)
{
    if (buffer == NULL || property == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    buffer->_properties = *property;
    releaseRecords(buffer);
    buffer->_ownedBuffer = DDS_BOOLEAN_TRUE;
    if (!allocRecords(buffer, property->_initialMemberCount)) {
        return DDS_BOOLEAN_FALSE;
    }
    buffer->_usedCount = 0;
    return DDS_BOOLEAN_TRUE;
}

// Lays out the records for a type: one per member for a struct or union, one more in front for the
// base of a value type, one per element for an array of non-primitive elements, and a single one
// for a sequence or an array of primitives. Nested types are bound through QNDynamicDataNewEx,
// which comes back here. A failure can leave the data half bound, so it must then be deleted or
// finalised, not used.
DDS_ReturnCode_t QNDynamicDataBindType(QNDynamicData* data, const TypeCodeHeader* type)
{
    // Binding again is refused while a type or used records remain; QNDynamicDataUnbindType clears
    // both.
    if (data == NULL || type == NULL || data->_type != NULL || data->_buffer._usedCount != 0) {
        return DDS_RETCODE_ERROR;
    }
    QNDynamicDataBuffer& b = data->_buffer;
    const TCTypeKind kind = type->m_tcType;
    const TypeCodeHeader* base = kind == DDS_TK_VALUETYPE ? TypeCodeGetBaseType(type) : NULL;
    if (kind == DDS_TK_VALUETYPE && base == NULL) {
        return DDS_RETCODE_ERROR;  // record 0 needs the base type
    }
    DDS_Long count;
    if (kind == DDS_TK_ARRAY) {
        count = TypeCodeGetArrayElementCount(type);
        if (count < 0 || static_cast<DDS_ULong>(count) > kMaxElements) {
            return DDS_RETCODE_ERROR;
        }
        // For an array, _maxMemberCount is the element count of the type and stays so whatever is
        // stored later. A setter may lower _initialMemberCount to the number it was given, and the
        // CDR writer fills the difference with zeros.
        b._properties._incrementCount = 0;
        b._properties._initialMemberCount = count;
        b._properties._maxMemberCount = count;
        // Primitive elements are packed into the holding member's block, so an array of 1000 ints
        // needs one record, not 1000.
        if (isPrimitive(kindOf(TypeCodeGetElementType(type)))) {
            count = 1;
        }
    } else if (kind == DDS_TK_SEQUENCE) {
        // The one record of a sequence serves as its element prototype; more are made when
        // elements are set or received. The length limit of the type becomes _maxMemberCount, and
        // the CDR reader takes a negative value there as no limit.
        count = 1;
        b._properties._incrementCount = 16;
        b._properties._initialMemberCount = 0;
        b._properties._maxMemberCount = TypeCodeGetMaxLength(type);
    } else {
        count = TypeCodeGetMemberCount(type);
        if (count < 0) {
            return DDS_RETCODE_ERROR;
        }
    }
    // count covers the type's own members and needed adds the base part: a value type with 4
    // members needs 5 records.
    const DDS_Long needed = base != NULL ? count + 1 : count;
    if (b._ownedCount < needed) {
        if (!b._ownedBuffer) {
            return DDS_RETCODE_ERROR;
        }
        releaseRecords(&b);
        DDS_Long owned;
        if (kind == DDS_TK_ARRAY) {
            owned = needed;
        } else if (kind == DDS_TK_SEQUENCE) {
            owned = 1;
        } else {
            // An increment below 1 counts as 1.
            const DDS_Long inc = b._properties._incrementCount >= 1 ? b._properties._incrementCount : 1;
            // Goes past the need to a multiple of the increment: 5 records with an increment of 16
            // give 16, and 16 records give 32. The extra ones stay zeroed and lie beyond
            // _usedCount.
            owned = ((needed / inc) + 1) * inc;
        }
        if (!allocRecords(&b, owned)) {
            return DDS_RETCODE_ERROR;
        }
    } else {
        // Records kept from an earlier binding start empty.
        for (DDS_Long i = 0; i < needed; ++i) {
            memberRelease(recordAt(data, i));
            memberZero(recordAt(data, i));
        }
    }
    data->_type = type;
    // The flag makes QNDynamicDataFinalize clear the type pointer. The type code itself is not
    // freed there, so it must outlive the data bound to it.
    data->_ownedType = DDS_BOOLEAN_TRUE;
    b._usedCount = needed;
    const bool keyed = kind == DDS_TK_STRUCT || kind == DDS_TK_VALUETYPE;
    for (DDS_Long j = 0; j < count; ++j) {
        QNDynamicDataMember* m = recordAt(data, base != NULL ? j + 1 : j);
        const TypeCodeHeader* mt = TypeCodeGetMemberType(type, static_cast<QN_UINT32>(j));
        // Collections have an element type rather than member types, so it replaces whatever the
        // member lookup gave.
        if (mt == NULL || kind == DDS_TK_ARRAY || kind == DDS_TK_SEQUENCE) {
            mt = TypeCodeGetElementType(type);
        }
        if (mt == NULL) {
            return DDS_RETCODE_ERROR;
        }
        m->_memberType = mt->m_tcType;
        if (keyed) {
            TypeCodeExceptionCode ec = TC_EC_OK;
            // The key flag is copied into the record, so the key walks over the data need not ask
            // the type code again.
            m->_isKey = TypeCodeIsMemberKey(type, static_cast<QN_UINT32>(j), &ec) ? DDS_BOOLEAN_TRUE
                                                                                   : DDS_BOOLEAN_FALSE;
            if (ec != TC_EC_OK) {
                return DDS_RETCODE_ERROR;
            }
        }
        if (isConstructed(mt->m_tcType) || isCollection(mt->m_tcType)) {
            QNDynamicData* nested = QNDynamicDataNewEx(mt, &DEFAULT_DYNAMIC_DATA_PROPERTY);
            if (nested == NULL) {
                return DDS_RETCODE_ERROR;
            }
            // _boundIndex counts members from 1. _parent points back without owning; ownership
            // runs the other way, from the record's _relatedData to the nested data.
            nested->_boundIndex = j + 1;
            nested->_boundMember = DDS_BOOLEAN_TRUE;
            nested->_parent = data;
            m->_relatedData = nested;
            if (isCollection(mt->m_tcType)) {
                // Elements take over the key flag of the collection. The key walk enters a
                // constructed element with the flag on that element's record, so without this a
                // key array of structs would lose the fields that are not marked key themselves.
                for (DDS_Long r = 0; r < nested->_buffer._ownedCount; ++r) {
                    recordAt(nested, r)->_isKey = m->_isKey;
                }
            }
            // A nested sequence starts empty: its prototype record stays owned but is not in use.
            if (mt->m_tcType == DDS_TK_SEQUENCE) {
                nested->_buffer._usedCount = 0;
            }
        }
    }
    // The base part is made last but belongs in record 0, which the loop above left free by
    // starting at record 1. Its key flag says whether the base type has a key at all, so the key
    // walk can pass over a base without one.
    if (base != NULL) {
        QNDynamicData* part = QNDynamicDataNewEx(base, &DEFAULT_DYNAMIC_DATA_PROPERTY);
        if (part == NULL) {
            return DDS_RETCODE_ERROR;
        }
        part->_boundIndex = needed;
        part->_boundMember = DDS_BOOLEAN_TRUE;
        part->_parent = data;
        QNDynamicDataMember* r0 = recordAt(data, 0);
        r0->_memberType = base->m_tcType;
        r0->_isKey = TypeCodeHasKey(base) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        r0->_relatedData = part;
    }
    return DDS_RETCODE_OK;
}

// A null type gives an unbound object that can be bound later, and a null property means the
// defaults. The memory must be zeroed or hold earlier valid data, because the buffer setup
// releases what it finds there.
DDS_Boolean QNDynamicDataInitialize(QNDynamicData* data, const TypeCodeHeader* type,
                                    const QNDynamicDataProperty_t* property)
{
    if (data == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    data->_init = DDS_BOOLEAN_FALSE;
    if (!QNDynamicDataBufferInitialize(&data->_buffer,
                                       property != NULL ? property : &DEFAULT_DYNAMIC_DATA_PROPERTY)) {
        return DDS_BOOLEAN_FALSE;
    }
    data->_type = NULL;
    data->_ownedType = DDS_BOOLEAN_FALSE;
    data->_boundMember = DDS_BOOLEAN_FALSE;
    data->_boundIndex = 0;
    data->_parent = NULL;
    // Set before the bind, so that after a failed bind QNDynamicDataFinalize still releases the
    // records made so far.
    data->_init = DDS_BOOLEAN_TRUE;
    if (type != NULL && QNDynamicDataBindType(data, type) != DDS_RETCODE_OK) {
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Initialiser for sequence elements. The memory may be raw, so it is zeroed before the buffer
// setup looks at its pointers. The pool and the flag are not used.
DDS_Boolean QNDynamicDataInitializeEx(QNDynamicData* data, QNMemPool*, DDS_Boolean)
{
    if (data != NULL) {
        memset(data, 0, sizeof(*data));
    }
    return QNDynamicDataInitialize(data, NULL, &DEFAULT_DYNAMIC_DATA_PROPERTY);
}

static QNDynamicData* allocData()
{
    QNDynamicData* d = static_cast<QNDynamicData*>(QNMalloc(NULL, sizeof(QNDynamicData)));
    if (d != NULL) {
        memset(d, 0, sizeof(*d));
    }
    return d;
}

// Allocates and binds in one step. On failure whatever was built is deleted and null comes back,
// so the caller has nothing to clean up. The result is given back with QNDynamicDataDelete.
QNDynamicData* QNDynamicDataNewEx(const TypeCodeHeader* type, const QNDynamicDataProperty_t* property)
{
    QNDynamicData* d = allocData();
    if (d == NULL) {
        return NULL;
    }
    if (!QNDynamicDataInitialize(d, type, property)) {
        QNDynamicDataDelete(d);
        return NULL;
    }
    return d;
}

// Makes a stand-alone value of a primitive or string type: one record and no nested data. The type
// is set directly rather than through QNDynamicDataBindType, which lays out members and elements.
QNDynamicData* QNDynamicDataNewPrimitive(const TypeCodeHeader* type, const QNDynamicDataProperty_t* property)
{
    if (type == NULL || (!TypeCodeImplIsPrimitive(type) && type->m_tcType != DDS_TK_STRING)) {
        return NULL;
    }
    QNDynamicData* d = allocData();
    if (d == NULL) {
        return NULL;
    }
    if (!QNDynamicDataBufferInitialize(&d->_buffer, property != NULL ? property : &DEFAULT_DYNAMIC_DATA_PROPERTY)) {
        QNDynamicDataDelete(d);
        return NULL;
    }
    d->_init = DDS_BOOLEAN_TRUE;
    d->_type = type;
    d->_ownedType = DDS_BOOLEAN_TRUE;
    // The buffer was set up for its properties and its ownership flag; the records it came with
    // now give way to exactly one.
    releaseRecords(&d->_buffer);
    if (!allocRecords(&d->_buffer, 1)) {
        QNDynamicDataDelete(d);
        return NULL;
    }
    recordAt(d, 0)->_memberType = type->m_tcType;
    d->_buffer._usedCount = 1;
    return d;
}

// Constructed types take the general path. Others go to QNDynamicDataNewPrimitive, which returns
// null for a null type and for one that is neither primitive nor a string.
QNDynamicData* QNDynamicDataNew(const TypeCodeHeader* type, const QNDynamicDataProperty_t* property)
{
    if (type != NULL && isConstructed(type->m_tcType)) {
        return QNDynamicDataNewEx(type, property);
    }
    return QNDynamicDataNewPrimitive(type, property);
}

// Frees what the object holds but not the object itself. _init is cleared at the end, so a second
// call does nothing, and the object can be initialised again because its buffer is left empty.
void QNDynamicDataFinalize(QNDynamicData* data)
{
    if (data == NULL || !data->_init) {
        return;
    }
    if (data->_ownedType) {
        data->_type = NULL;
        data->_ownedType = DDS_BOOLEAN_FALSE;
    }
    releaseRecords(&data->_buffer);
    data->_parent = NULL;
    data->_init = DDS_BOOLEAN_FALSE;
}

void QNDynamicDataFinalizeEx(QNDynamicData* data, QNMemPool*, DDS_Boolean)
{
    QNDynamicDataFinalize(data);
}

// Runs through the whole tree: finalising releases the records, and a record with nested data
// deletes it through this function again. A pointer borrowed from a getter still belongs to its
// parent's record and must not be passed in.
void QNDynamicDataDelete(QNDynamicData* data)
{
    if (data == NULL) {
        return;
    }
    // A record set up only in part still owns what it holds.
    data->_init = DDS_BOOLEAN_TRUE;
    QNDynamicDataFinalize(data);
    QNDealloc(NULL, data);
}

// Zeroes the values through the tree but keeps records and blocks for reuse. _usedCount bounds the
// loop, so it is reset last. Null returns OK, which ends the recursion at records without nested
// data.
DDS_ReturnCode_t QNDynamicDataClearAllMembers(QNDynamicData* data)
{
    if (data == NULL) {
        return DDS_RETCODE_OK;
    }
    for (DDS_Long i = 0; i < data->_buffer._usedCount; ++i) {
        QNDynamicDataMember* m = recordAt(data, i);
        memset(m->_fixedPart, 0, sizeof(m->_fixedPart));
        if (m->_variablePart != NULL) {
            memset(m->_variablePart, 0, static_cast<size_t>(m->_variablePartSize));
        }
        QNDynamicDataClearAllMembers(m->_relatedData);
        m->_memberSize = 0;
    }
    data->_buffer._usedCount = 0;
    return DDS_RETCODE_OK;
}

// Leaves the object without a type and with no used records, the state QNDynamicDataBindType asks
// for, so it can be bound to another type. The next bind reuses the owned records if there are
// enough of them.
DDS_ReturnCode_t QNDynamicDataUnbindType(QNDynamicData* data)
{
    if (data == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    data->_type = NULL;
    return QNDynamicDataClearAllMembers(data);
}

DDS_ReturnCode_t QNDynamicDataClearMember(QNDynamicData*, const char*, DDS_Long)
{
    return DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t QNDynamicDataEnsureBufferSize(QNDynamicData*, DDS_ULong)
{
    return DDS_RETCODE_ERROR;
}

// Deep copy of one record: fixed bytes, variable block and a clone of the nested data, whose
// parent becomes owner. The target is released first, so the two must be different records. After
// a failure the target may lack its block or its nested data.
DDS_Boolean QNDynamicDataMemberCopy(QNDynamicData* owner, QNDynamicDataMember* target,
                                    const QNDynamicDataMember* source)
{
    if (target == NULL || source == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    memberRelease(target);
    target->_memberType = source->_memberType;
    target->_isKey = source->_isKey;
    target->_memberSize = source->_memberSize;
    memcpy(target->_fixedPart, source->_fixedPart, sizeof(target->_fixedPart));
    if (source->_variablePart != NULL && source->_variablePartSize > 0) {
        target->_variablePart =
            static_cast<DDS_Char*>(QNMalloc(NULL, static_cast<unsigned>(source->_variablePartSize)));
        if (target->_variablePart == NULL) {
            // Without its block the member must not claim a size; 0 marks it as not set.
            target->_memberSize = 0;
            return DDS_BOOLEAN_FALSE;
        }
        memcpy(target->_variablePart, source->_variablePart, static_cast<size_t>(source->_variablePartSize));
        target->_variablePartSize = source->_variablePartSize;
    }
    const QNDynamicData* sn = source->_relatedData;
    if (sn != NULL) {
        QNDynamicDataProperty_t props = sn->_buffer._properties;
        // Asks for as many records as the source owns, not just those it uses, so the copy that
        // follows finds enough room.
        props._initialMemberCount = sn->_buffer._ownedCount;
        QNDynamicData* copy = QNDynamicDataNewEx(sn->_type, &props);
        if (copy == NULL) {
            return DDS_BOOLEAN_FALSE;
        }
        if (QNDynamicDataCopy(copy, sn) != DDS_RETCODE_OK) {
            QNDynamicDataDelete(copy);
            return DDS_BOOLEAN_FALSE;
        }
        // QNDynamicDataCopy has also copied the source's parent link, which must now point into
        // the target's tree instead.
        copy->_parent = owner;
        if (isCollection(source->_memberType) && isPrimitive(elementKind(sn))) {
            copy->_buffer._properties._initialMemberCount = sn->_buffer._properties._initialMemberCount;
        }
        target->_relatedData = copy;
    }
    return DDS_BOOLEAN_TRUE;
}

// Both copy functions end here; links decides whether the target also takes over the parent, index
// and ownership fields of the source. The type kinds have to match, not the types themselves.
// Nothing is undone when a record fails, so the target can then hold a mixture of new and old
// records.
static DDS_ReturnCode_t copyImpl(QNDynamicData* target, const QNDynamicData* source, bool links)
{
    if (target == NULL || source == NULL || source->_type == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (target == source) {
        return DDS_RETCODE_OK;
    }
    // A target that was not initialised may be raw memory, so it is zeroed before the setup reads
    // its pointers.
    if (!target->_init) {
        memset(target, 0, sizeof(*target));
        if (!QNDynamicDataInitialize(target, NULL, &source->_buffer._properties)) {
            return DDS_RETCODE_ERROR;
        }
    }
    if (target->_type == NULL) {
        // Clears a leftover count, since the bind refuses data that still has records in use.
        target->_buffer._usedCount = 0;
        const DDS_ReturnCode_t r = QNDynamicDataBindType(target, source->_type);
        if (r != DDS_RETCODE_OK) {
            return r;
        }
    }
    if (target->_type->m_tcType != source->_type->m_tcType) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (links) {
        target->_ownedType = source->_ownedType;
        target->_boundMember = source->_boundMember;
        target->_boundIndex = source->_boundIndex;
        target->_parent = source->_parent;
    }
    if (target->_buffer._ownedCount < source->_buffer._usedCount) {
        QNDynamicDataProperty_t props = source->_buffer._properties;
        props._initialMemberCount = source->_buffer._ownedCount;
        target->_buffer._ownedBuffer = DDS_BOOLEAN_TRUE;
        if (!QNDynamicDataBufferInitialize(&target->_buffer, &props)) {
            return DDS_RETCODE_ERROR;
        }
    }
    target->_buffer._properties = source->_buffer._properties;
    target->_buffer._usedCount = source->_buffer._usedCount;
    for (DDS_Long i = 0; i < source->_buffer._usedCount; ++i) {
        if (!QNDynamicDataMemberCopy(target, recordAt(target, i), recordAt(source, i))) {
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

// Keeps the target's own parent and index, which is what a target that is already a member of a
// tree needs.
DDS_ReturnCode_t QNDynamicDataCopyData(QNDynamicData* target, const QNDynamicData* source)
{
    return copyImpl(target, source, false);
}

// Takes the parent link along too, so a caller who places the copy in another tree must set
// _parent afterwards, as QNDynamicDataMemberCopy does.
DDS_ReturnCode_t QNDynamicDataCopy(QNDynamicData* target, const QNDynamicData* source)
{
    return copyImpl(target, source, true);
}

// Boolean form of the copy for the sequence defined further down; the pool is ignored.
DDS_Boolean QNDynamicDataCopyEx(QNDynamicData* target, const QNDynamicData* source, QNMemPool*)
{
    return QNDynamicDataCopy(target, source) == DDS_RETCODE_OK ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Compares raw bytes, not numbers: 0.0 and -0.0 differ, while two NaNs with the same bits match.
// Kinds and key flags are not looked at.
static bool memberEqual(const QNDynamicDataMember* a, const QNDynamicDataMember* b)
{
    if (a->_memberSize != b->_memberSize) {
        return false;
    }
    if (a->_memberSize > 0) {
        // Primitive array and sequence values live in the variable part
        // whatever their size.
        const bool inVariable = isCollection(a->_memberType) || a->_memberSize > kFixed;
        const DDS_Char* x = inVariable ? a->_variablePart : a->_fixedPart;
        const DDS_Char* y = inVariable ? b->_variablePart : b->_fixedPart;
        if (x == NULL || y == NULL || memcmp(x, y, static_cast<size_t>(a->_memberSize)) != 0) {
            return false;
        }
    }
    if ((a->_relatedData == NULL) != (b->_relatedData == NULL)) {
        return false;
    }
    if (a->_relatedData != NULL && isCollection(a->_memberType) && isPrimitive(elementKind(a->_relatedData))) {
        // The values compared above are the whole content; the nested
        // records hold none.
        return storedElements(a) == storedElements(b);
    }
    return a->_relatedData == NULL || QNDynamicDataEqual(a->_relatedData, b->_relatedData);
}

// Null equals nothing, not even another null. The bound types are not compared, so data of two
// types counts as equal when the used records hold the same sizes and bytes.
DDS_Boolean QNDynamicDataEqual(const QNDynamicData* a, const QNDynamicData* b)
{
    if (a == NULL || b == NULL || a->_buffer._usedCount != b->_buffer._usedCount) {
        return DDS_BOOLEAN_FALSE;
    }
    for (DDS_Long i = 0; i < a->_buffer._usedCount; ++i) {
        if (!memberEqual(recordAt(a, i), recordAt(b, i))) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Tells equal from different and nothing more: the 1 does not say which side is greater, so the
// result cannot be used for sorting.
DDS_Long QNDynamicDataCompareEx(const QNDynamicData* a, const QNDynamicData* b)
{
    return QNDynamicDataEqual(a, b) ? 0 : 1;
}

// The object itself is not freed. It ends fully zeroed, without a type and not initialised. Null
// is accepted.
DDS_ReturnCode_t QNDynamicDataUnbindComplexMember(QNDynamicData* data)
{
    if (data != NULL) {
        // What the record held is released before it is emptied.
        QNDynamicDataFinalize(data);
        memset(data, 0, sizeof(*data));
    }
    return DDS_RETCODE_OK;
}

const TypeCodeHeader* QNDynamicDataGetType(const QNDynamicData* data)
{
    return data != NULL ? data->_type : NULL;
}

TCTypeKind QNDynamicDataGetTypeKind(const QNDynamicData* data)
{
    return data != NULL ? kindOf(data->_type) : DDS_TK_NULL;
}

// Counts the type's own members: the base part in record 0 of a value type is left out, so 4 used
// records give 3. For a freshly bound array of primitives the result is 1, its single record, and
// not its number of elements.
DDS_ULong QNDynamicDataGetMemberCount(const QNDynamicData* data)
{
    if (data == NULL) {
        return 0;
    }
    DDS_Long n = data->_buffer._usedCount;
    if (kindOf(data->_type) == DDS_TK_VALUETYPE && n > 0) {
        --n;
    }
    return static_cast<DDS_ULong>(n);
}

// Answers false in one case only: initialised data that has neither a type nor a parent.
DDS_Boolean QNDynamicDataIsValid(const QNDynamicData* data)
{
    if (data != NULL && data->_init && data->_type == NULL && data->_parent == NULL) {
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The sequence is built from the four functions with the Ex ending above, whose extra pool and
// flag parameters exist for this use and have no effect.
QNDDS_SEQUENCE_DEFINE_ELEMENT_CMP(QNDynamicDataSeq, QNDynamicData, QNDynamicDataInitializeEx, QNDynamicDataCopyEx,
                                  QNDynamicDataFinalizeEx, QNDynamicDataCompareEx)

/* ------------------------------------------------------------- member access */

DDS_Long QNDynamicDataGetRealIndex(const QNDynamicData* data, const char* name, DDS_Long index,
                                   const QNDynamicData** current)
{
    // An index other than -1 is a position among the type's own members, counted from 0; a value
    // type adds 1 for its base part, so index 0 is record 1. With -1 the name decides. *current
    // receives the data that holds the record, which for an inherited name is a base part. The
    // upper bound is not checked here but in lookup.
    const QNDynamicData* ignored = NULL;
    if (current == NULL) {
        current = &ignored;
    }
    *current = data;
    if (data == NULL || data->_type == NULL) {
        return -1;
    }
    const bool valueType = data->_type->m_tcType == DDS_TK_VALUETYPE;
    if (index != -1) {
        return index < 0 ? -1 : (valueType ? index + 1 : index);
    }
    if (name == NULL) {
        return -1;
    }
    // Inherited names are found in the base part, level by level.
    const QNDynamicData* d = data;
    // Goes from the derived type towards the base, so a derived member hides a base member of the
    // same name. In a value type with members x and y, y gives record 2. A name missing there is
    // looked for in record 0's data, and a level that is not a value type ends the search.
    for (int depth = 0; d != NULL && d->_type != NULL && depth < 64; ++depth) {
        const QN_INT32 pos = TypeCodeGetIndexByName(d->_type, name);
        if (d->_type->m_tcType != DDS_TK_VALUETYPE) {
            *current = d;
            return pos;
        }
        if (pos >= 0) {
            *current = d;
            return pos + 1;
        }
        if (d->_buffer._usedCount < 1) {
            return -1;
        }
        d = recordAt(d, 0)->_relatedData;
    }
    return -1;
}

namespace {

// The record an accessor works on, or null (BAD_PARAMETER).
QNDynamicDataMember* lookup(const QNDynamicData* data, const char* name, DDS_Long index,
                            const QNDynamicData** current = NULL, DDS_Long* position = NULL)
{
    if (data == NULL || (index == -1 && name == NULL)) {
        return NULL;
    }
    const QNDynamicData* cur = NULL;
    const DDS_Long pos = QNDynamicDataGetRealIndex(data, name, index, &cur);
    // Bounded by _ownedCount and not by _usedCount, so an accessor can also reach a record that is
    // owned but not in use.
    if (pos < 0 || cur == NULL || pos >= cur->_buffer._ownedCount) {
        return NULL;
    }
    if (current != NULL) {
        *current = cur;
    }
    if (position != NULL) {
        *position = pos;
    }
    return recordAt(cur, pos);
}

// The own-member position of a record position in data.
DDS_Long ownPosition(const QNDynamicData* data, DDS_Long pos)
{
    // Undoes the shift of record positions: record 1 of a value type is its member 0. The base
    // part itself gives -1, which callers treat as having no member description.
    return kindOf(data->_type) == DDS_TK_VALUETYPE ? pos - 1 : pos;
}

// Missing data is reported before a wrong kind, so reading a member that was not set with the
// wrong getter gives NO_DATA, not ILLEGAL_OPERATION. The kind has to match exactly.
DDS_ReturnCode_t getPrimitive(const QNDynamicData* data, void* value, const char* name, DDS_Long index,
                              TCTypeKind kind)
{
    const QNDynamicDataMember* m = value != NULL ? lookup(data, name, index) : NULL;
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_memberSize == 0) {
        return DDS_RETCODE_NO_DATA;
    }
    if (m->_memberType != kind) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    const DDS_Long width = widthOf(kind);
    if (m->_memberSize < width) {
        return DDS_RETCODE_NO_DATA;
    }
    memcpy(value, m->_fixedPart, static_cast<size_t>(width));
    return DDS_RETCODE_OK;
}

// The record keeps its own kind when int and enum meet; size and bytes are what changes. A
// _memberSize above 0 marks the member as set, even if the value is 0.
DDS_ReturnCode_t setPrimitive(QNDynamicData* data, const char* name, DDS_Long index, const void* value,
                              TCTypeKind kind)
{
    QNDynamicDataMember* m = lookup(data, name, index);
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!sameSetterKind(m->_memberType, kind)) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    const DDS_Long width = widthOf(kind);
    m->_memberSize = width;
    memcpy(m->_fixedPart, value, static_cast<size_t>(width));
    return DDS_RETCODE_OK;
}

// Stores a text (NUL included) into a record: fixed part up to 64 bytes.
bool storeText(QNDynamicDataMember* m, const char* text, DDS_ULong length)
{
    // The length counts the NUL: a text of 63 characters needs 64 bytes and stays inside the
    // record, while one of 64 needs 65 and gets a block of 128.
    if (length <= static_cast<DDS_ULong>(kFixed)) {
        memcpy(m->_fixedPart, text, length);
    } else {
        if (!ensureVariablePart(m, length)) {
            return false;
        }
        memcpy(m->_variablePart, text, length);
    }
    m->_memberSize = static_cast<DDS_Long>(length);
    return true;
}

}  // namespace

// Generates a getter and a setter per kind around getPrimitive and setPrimitive. CT has to be as
// wide as widthOf(KIND), because that many bytes are copied to and from the caller's variable.
#define QNDYNAMICDATA_PRIMITIVE_DEFINE(T, CT, KIND)                                                         \
    DDS_ReturnCode_t QNDynamicDataGet##T(const QNDynamicData* data, CT* value, const char* name,          \
                                         DDS_Long index)                                                  \
    {                                                                                                     \
        return getPrimitive(data, value, name, index, KIND);                                             \
    }                                                                                                     \
    DDS_ReturnCode_t QNDynamicDataSet##T(QNDynamicData* data, const char* name, DDS_Long index, CT value) \
    {                                                                                                     \
        return setPrimitive(data, name, index, &value, KIND);                                            \
    }
QNDYNAMICDATA_PRIMITIVE_DEFINE(Int8, DDS_Char, DDS_TK_CHAR)
QNDYNAMICDATA_PRIMITIVE_DEFINE(UInt8, DDS_Octet, DDS_TK_UCHAR)
QNDYNAMICDATA_PRIMITIVE_DEFINE(Int16, DDS_Short, DDS_TK_SHORT)
QNDYNAMICDATA_PRIMITIVE_DEFINE(UInt16, DDS_UShort, DDS_TK_USHORT)
QNDYNAMICDATA_PRIMITIVE_DEFINE(Int32, DDS_Long, DDS_TK_INT)
QNDYNAMICDATA_PRIMITIVE_DEFINE(UInt32, DDS_ULong, DDS_TK_UINT)
QNDYNAMICDATA_PRIMITIVE_DEFINE(Int64, DDS_LongLong, DDS_TK_LONGLONG)
QNDYNAMICDATA_PRIMITIVE_DEFINE(UInt64, DDS_ULongLong, DDS_TK_ULONGLONG)
QNDYNAMICDATA_PRIMITIVE_DEFINE(Float32, DDS_Float, DDS_TK_FLOAT)
QNDYNAMICDATA_PRIMITIVE_DEFINE(Double64, DDS_Double, DDS_TK_DOUBLE)
QNDYNAMICDATA_PRIMITIVE_DEFINE(Boolean, DDS_Boolean, DDS_TK_BOOLEAN)

DDS_ReturnCode_t QNDynamicDataGetEnum(const QNDynamicData* data, DDS_ULong* value, const char* name, DDS_Long index)
{
    // Accepts an enum member alone; an int member is refused here, although the setters treat the
    // two alike.
    return getPrimitive(data, value, name, index, DDS_TK_ENUM);
}

DDS_ReturnCode_t QNDynamicDataGetEnumString(const QNDynamicData* data, const char** text, const char* name,
                                            DDS_Long index)
{
    // Reads the number first and then asks the member's type for its name. The name is passed on
    // as the type code gives it, so callers check *text for null even after OK, as readScalar
    // does.
    if (text == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ULong value = 0;
    DDS_ReturnCode_t r = QNDynamicDataGetEnum(data, &value, name, index);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    const TypeCodeHeader* type = NULL;
    r = QNDynamicDataGetMemberType(data, &type, name, index);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    *text = TypeCodeGetEnumString(type, value, NULL);
    return DDS_RETCODE_OK;
}

DDS_Boolean QNDynamicDataMemberExistsInType(const QNDynamicData* data, const char* name, DDS_Long index)
{
    if (data == NULL || data->_type == NULL || (index == -1 && name == NULL)) {
        return DDS_BOOLEAN_FALSE;
    }
    // Here the index is a member id counted from 1, as in _memberId, unlike the positions from 0
    // that the getters take: id 1 asks about member 0.
    if (index != -1) {
        return index >= 1 && TypeCodeGetMemberName(data->_type, static_cast<QN_UINT32>(index - 1)) != NULL
                   ? DDS_BOOLEAN_TRUE
                   : DDS_BOOLEAN_FALSE;
    }
    return TypeCodeGetIndexByName(data->_type, name) >= 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean QNDynamicDataMemberExists(const QNDynamicData* data, const char* name, DDS_Long index)
{
    return QNDynamicDataMemberExistsInType(data, name, index);
}

DDS_ReturnCode_t QNDynamicDataGetMemberInfoByIndex(const QNDynamicData* data, QNDynamicDataMemberInfo* info,
                                                   DDS_Long index)
{
    // index counts the type's own members from 0, while the reported _memberId counts from 1.
    // _elementCount has three meanings: the nested _initialMemberCount for a primitive collection,
    // the number of used records for another collection, and the byte size of the value otherwise.
    if (data == NULL || info == NULL || data->_type == NULL || index < 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const TypeCodeHeader* mt = TypeCodeGetMemberType(data->_type, static_cast<QN_UINT32>(index));
    const char* mname = TypeCodeGetMemberName(data->_type, static_cast<QN_UINT32>(index));
    const DDS_Long pos = kindOf(data->_type) == DDS_TK_VALUETYPE ? index + 1 : index;
    if (mt == NULL || pos >= data->_buffer._ownedCount) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const QNDynamicDataMember* m = recordAt(data, pos);
    info->_memberId = index + 1;
    info->_memberName = mname;
    info->_memberKind = mt->m_tcType;
    info->_elementKind = DDS_TK_NULL;
    if (isCollection(mt->m_tcType) && m->_relatedData != NULL) {
        info->_elementKind = elementKind(m->_relatedData);
        info->_elementCount = isPrimitive(info->_elementKind)
                                  ? static_cast<DDS_ULong>(m->_relatedData->_buffer._properties._initialMemberCount)
                                  : static_cast<DDS_ULong>(m->_relatedData->_buffer._usedCount);
    } else {
        info->_elementCount = static_cast<DDS_ULong>(m->_memberSize);
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataGetMemberInfo(const QNDynamicData* data, QNDynamicDataMemberInfo* info,
                                            const char* name, DDS_Long index)
{
    // An inherited name is resolved to its base part first. The info then describes the member
    // within that part, so the id counts from the first member of the base and not of the derived
    // type.
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    if (info == NULL || lookup(data, name, index, &cur, &pos) == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return QNDynamicDataGetMemberInfoByIndex(cur, info, ownPosition(cur, pos));
}

DDS_ReturnCode_t QNDynamicDataGetMemberType(const QNDynamicData* data, const TypeCodeHeader** type,
                                            const char* name, DDS_Long index)
{
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    if (type == NULL || lookup(data, name, index, &cur, &pos) == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // cur may be a base part, so the position has to be looked up in cur's type and not in data's.
    const DDS_Long own = ownPosition(cur, pos);
    *type = own >= 0 ? TypeCodeGetMemberType(cur->_type, static_cast<QN_UINT32>(own)) : NULL;
    return *type != NULL ? DDS_RETCODE_OK : DDS_RETCODE_BAD_PARAMETER;
}

DDS_ReturnCode_t QNDynamicDataIsMemberKey(const QNDynamicData* data, DDS_Boolean* isKey, const char* name,
                                          DDS_Long index)
{
    // The answer comes from the type code, not from the flag in the record, and an exception from
    // the type code turns into BAD_PARAMETER.
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    if (isKey == NULL || lookup(data, name, index, &cur, &pos) == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    TypeCodeExceptionCode ec = TC_EC_OK;
    const DDS_Long own = ownPosition(cur, pos);
    *isKey = own >= 0 && TypeCodeIsMemberKey(cur->_type, static_cast<QN_UINT32>(own), &ec) ? DDS_BOOLEAN_TRUE
                                                                                          : DDS_BOOLEAN_FALSE;
    return own >= 0 && ec == TC_EC_OK ? DDS_RETCODE_OK : DDS_RETCODE_BAD_PARAMETER;
}

DDS_ReturnCode_t QNDynamicDataGetParentDataConst(const QNDynamicData* data, const QNDynamicData** parent)
{
    // Parent here means the inherited base part in record 0, not the enclosing data that _parent
    // points to. The part stays owned by data and must not be deleted.
    if (data == NULL || parent == NULL || kindOf(data->_type) != DDS_TK_VALUETYPE || data->_buffer._usedCount < 1) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *parent = recordAt(data, 0)->_relatedData;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataGetParentData(QNDynamicData* data, QNDynamicData** parent)
{
    const QNDynamicData* p = NULL;
    const DDS_ReturnCode_t r = QNDynamicDataGetParentDataConst(data, &p);
    if (r == DDS_RETCODE_OK) {
        *parent = const_cast<QNDynamicData*>(p);
    }
    return r;
}

QNDynamicData* QNDynamicDataBindComplexMember(QNDynamicData* data, const char* name, DDS_Long index)
{
    // Returns the nested data itself, not a copy: changes made through it go straight into data,
    // which still owns it. Null means either that there is no such member or that it has no nested
    // data.
    const QNDynamicDataMember* m = lookup(data, name, index);
    return m != NULL ? m->_relatedData : NULL;
}

/* ---- strings */

DDS_Long QNDynamicDataGetStringSize(const QNDynamicData* data, const char* name, DDS_Long index)
{
    // The size includes the NUL, so an empty text that was set gives 1 and a text that was not set
    // gives 0. The kind of the member is not checked.
    const QNDynamicDataMember* m = lookup(data, name, index);
    return m != NULL ? m->_memberSize : -1;
}

DDS_ReturnCode_t QNDynamicDataGetStringConst(const QNDynamicData* data, const char** text, DDS_ULong* size,
                                             const char* name, DDS_Long index)
{
    // Lends the stored bytes; the pointer lasts until the member is set again or released. For a
    // text that was not set the result is OK with *size 0 and *text left as it was, so the caller
    // has to test the size before using the text.
    const QNDynamicDataMember* m = text != NULL && size != NULL ? lookup(data, name, index) : NULL;
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_memberType != DDS_TK_STRING) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (m->_memberSize == 0) {
        *size = 0;
        return DDS_RETCODE_OK;
    }
    *text = valueBytes(m);
    *size = static_cast<DDS_ULong>(m->_memberSize);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataGetString(const QNDynamicData* data, char** buffer, DDS_ULong* size,
                                        const char* name, DDS_Long index)
{
    // With *buffer null a block of the right size is allocated and passes to the caller. Otherwise
    // *size has to state the room on entry: a text of 10 characters with *size 8 fails and leaves
    // 11 there, so the caller can try again. A text that was not set gives *size 0 and leaves the
    // buffer alone.
    const QNDynamicDataMember* m = buffer != NULL && size != NULL ? lookup(data, name, index) : NULL;
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_memberType != DDS_TK_STRING) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    const DDS_ULong n = static_cast<DDS_ULong>(m->_memberSize);
    if (n == 0) {
        *size = 0;
        return DDS_RETCODE_OK;
    }
    if (*buffer == NULL) {
        *buffer = static_cast<char*>(QNMalloc(NULL, n));
        if (*buffer == NULL) {
            return DDS_RETCODE_ERROR;
        }
        *size = n;
    }
    if (*size < n) {
        *size = n;
        return DDS_RETCODE_ERROR;
    }
    *size = n;
    memcpy(*buffer, valueBytes(m), n);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataSetString(QNDynamicData* data, const char* name, DDS_Long index, const char* text)
{
    QNDynamicDataMember* m = lookup(data, name, index);
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_memberType != DDS_TK_STRING) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Null marks the member as not set. An empty text is different: it stores one NUL byte.
    if (text == NULL) {
        m->_memberSize = 0;
        return DDS_RETCODE_OK;
    }
    const size_t length = strlen(text) + 1;
    if (length > 0x7FFFFFFFu || !storeText(m, text, static_cast<DDS_ULong>(length))) {
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

/* ---- constructed members */

DDS_ReturnCode_t QNDynamicDataGetComplexMemberConst(const QNDynamicData* data, const QNDynamicData** value,
                                                    const char* name, DDS_Long index)
{
    // Lends the nested data, which the parent still owns. Array and sequence members have nested
    // data as well, so they can be fetched this way too.
    const QNDynamicDataMember* m = value != NULL ? lookup(data, name, index) : NULL;
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_relatedData == NULL) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    *value = m->_relatedData;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataGetComplexMember(const QNDynamicData* data, QNDynamicData** value, const char* name,
                                               DDS_Long index)
{
    // Copies the member out. A null *value gets a new object, which is the caller's to delete even
    // if the copy then fails. An object passed in must be unbound or bound to a type of the same
    // kind.
    const QNDynamicDataMember* m = value != NULL ? lookup(data, name, index) : NULL;
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_relatedData == NULL) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (*value == NULL) {
        *value = QNDynamicDataNewEx(m->_relatedData->_type, &DEFAULT_DYNAMIC_DATA_PROPERTY);
        if (*value == NULL) {
            return DDS_RETCODE_ERROR;
        }
    }
    return QNDynamicDataCopy(*value, m->_relatedData);
}

DDS_ReturnCode_t QNDynamicDataSetComplexMember(QNDynamicData* data, const char* name, DDS_Long index,
                                               const QNDynamicData* value)
{
    // Copies into the nested data that is already there, through the copy that leaves links alone,
    // so the member's parent link stays right. value itself remains the caller's.
    QNDynamicDataMember* m = value != NULL ? lookup(data, name, index) : NULL;
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_relatedData == NULL) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    m->_memberSize = 0;
    return QNDynamicDataCopyData(m->_relatedData, value);
}

/* ---- arrays and sequences of primitive elements */

namespace {

// Finds the packed values of a primitive array or sequence for the getters generated below. The
// address points into the record itself, so it lasts only until the member is set again or
// released. A member that was not set gives a count of 0.
DDS_ReturnCode_t primitiveArray(const QNDynamicData* data, const char* name, DDS_Long index, DDS_Long width,
                                const DDS_Char** address, DDS_ULong* count)
{
    const QNDynamicDataMember* m = lookup(data, name, index);
    if (m == NULL || width <= 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_relatedData == NULL || !isPrimitive(elementKind(m->_relatedData))) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Only what is stored is handed out: never more than the held bytes.
    *count = storedElements(m);
    *address = m->_variablePart;
    return DDS_RETCODE_OK;
}

// The key flag of the holding member from the type code; false when the
// data has no members with key flags (not a structure or value type).
bool holderKey(const QNDynamicData* cur, DDS_Long pos, DDS_Boolean* key)
{
    const DDS_Long own = ownPosition(cur, pos);
    TypeCodeExceptionCode ec = TC_EC_OK;
    *key = own >= 0 && TypeCodeIsMemberKey(cur->_type, static_cast<QN_UINT32>(own), &ec) ? DDS_BOOLEAN_TRUE
                                                                                        : DDS_BOOLEAN_FALSE;
    return own >= 0 && ec == TC_EC_OK;
}

DDS_ReturnCode_t setPrimitiveArray(QNDynamicData* data, const char* name, DDS_Long index, DDS_ULong length,
                                   const void* values, TCTypeKind kind)
{
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    // A null pointer is accepted only together with length 0, which empties the member.
    QNDynamicDataMember* m = values != NULL || length == 0 ? lookup(data, name, index, &cur, &pos) : NULL;
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_relatedData == NULL) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    DDS_Boolean key;
    // What counts here is whether the check succeeds; the flag itself is not stored, since packed
    // values have no element records to carry it.
    if (!holderKey(cur, pos, &key)) {
        return DDS_RETCODE_ERROR;
    }
    if (!sameSetterKind(elementKind(m->_relatedData), kind)) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    QNDynamicDataProperty_t& props = m->_relatedData->_buffer._properties;
    if (props._maxMemberCount <= 0) {
        return DDS_RETCODE_ERROR;
    }
    const DDS_ULong room = static_cast<DDS_ULong>(props._maxMemberCount);
    // Input beyond the limit is cut and the call still returns OK: 6 ints for a limit of 4 store 4
    // elements in 16 bytes.
    const DDS_ULong stored = length < room ? length : room;
    const DDS_ULong bytes = stored * static_cast<DDS_ULong>(widthOf(kind));
    if (!ensureVariablePart(m, bytes)) {
        return DDS_RETCODE_ERROR;
    }
    if (bytes > 0) {
        memcpy(m->_variablePart, values, bytes);
    }
    // The count goes into the nested data and the byte size into the record. storedElements takes
    // the smaller of the two views, so both have to be updated together.
    props._initialMemberCount = static_cast<DDS_Long>(stored);
    m->_memberSize = static_cast<DDS_Long>(bytes);
    return DDS_RETCODE_OK;
}

}  // namespace

// Generates four getters and two setters per element kind. ArrayConst returns the record's own
// bytes and Array copies them; Seq copies into a sequence it has sized first, and SeqConst lends
// the record's bytes to the sequence. For the array getters *length is the caller's room on entry
// and the smaller of room and stored count on return: room 10 with 3 stored gives 3. The Seq
// setter needs a contiguous buffer unless the sequence is empty.
#define QNDYNAMICDATA_ARRAY_DEFINE(T, CT, TSeq, KIND)                                                              \
    DDS_ReturnCode_t QNDynamicDataGet##T##ArrayConst(const QNDynamicData* data, const CT** array,                \
                                                     DDS_ULong* length, const char* name, DDS_Long index)        \
    {                                                                                                            \
        const DDS_Char* address = NULL;                                                                          \
        DDS_ULong count = 0;                                                                                     \
        if (array == NULL || length == NULL) {                                                                   \
            return DDS_RETCODE_BAD_PARAMETER;                                                                    \
        }                                                                                                        \
        const DDS_ReturnCode_t r = primitiveArray(data, name, index, sizeof(CT), &address, &count);              \
        if (r != DDS_RETCODE_OK) {                                                                               \
            return r;                                                                                            \
        }                                                                                                        \
        *length = *length < count ? *length : count;                                                             \
        *array = reinterpret_cast<const CT*>(address);                                                          \
        return DDS_RETCODE_OK;                                                                                   \
    }                                                                                                            \
    DDS_ReturnCode_t QNDynamicDataGet##T##Array(const QNDynamicData* data, CT* array, DDS_ULong* length,        \
                                                const char* name, DDS_Long index)                               \
    {                                                                                                            \
        const CT* stored = NULL;                                                                                 \
        const DDS_ReturnCode_t r = array != NULL ? QNDynamicDataGet##T##ArrayConst(data, &stored, length, name, \
                                                                                   index)                        \
                                                 : DDS_RETCODE_BAD_PARAMETER;                                    \
        if (r == DDS_RETCODE_OK && *length > 0) {                                                                \
            memcpy(array, stored, *length * sizeof(CT));                                                         \
        }                                                                                                        \
        return r;                                                                                                \
    }                                                                                                            \
    DDS_ReturnCode_t QNDynamicDataGet##T##Seq(const QNDynamicData* data, TSeq* seq, const char* name,           \
                                              DDS_Long index)                                                    \
    {                                                                                                            \
        const DDS_Char* address = NULL;                                                                          \
        DDS_ULong count = 0;                                                                                     \
        if (seq == NULL) {                                                                                       \
            return DDS_RETCODE_BAD_PARAMETER;                                                                    \
        }                                                                                                        \
        const DDS_ReturnCode_t r = primitiveArray(data, name, index, sizeof(CT), &address, &count);              \
        if (r != DDS_RETCODE_OK) {                                                                               \
            return r;                                                                                            \
        }                                                                                                        \
        if (!TSeq##_ensure_length(seq, count, count)) {                                                          \
            return DDS_RETCODE_ERROR;                                                                            \
        }                                                                                                        \
        if (count > 0) {                                                                                         \
            memcpy(seq->_contiguousBuffer, address, count * sizeof(CT));                                         \
        }                                                                                                        \
        return DDS_RETCODE_OK;                                                                                   \
    }                                                                                                            \
    DDS_ReturnCode_t QNDynamicDataGet##T##SeqConst(const QNDynamicData* data, TSeq* seq, const char* name,      \
                                                   DDS_Long index)                                               \
    {                                                                                                            \
        const DDS_Char* address = NULL;                                                                          \
        DDS_ULong count = 0;                                                                                     \
        if (seq == NULL) {                                                                                       \
            return DDS_RETCODE_BAD_PARAMETER;                                                                    \
        }                                                                                                        \
        const DDS_ReturnCode_t r = primitiveArray(data, name, index, sizeof(CT), &address, &count);              \
        if (r != DDS_RETCODE_OK) {                                                                               \
            return r;                                                                                            \
        }                                                                                                        \
        if (!TSeq##_loan_contiguous(seq, reinterpret_cast<CT*>(const_cast<DDS_Char*>(address)), count, count)) { \
            fputs("LoanContiguous failed.\n", stdout);                                                           \
            return DDS_RETCODE_ERROR;                                                                            \
        }                                                                                                        \
        return DDS_RETCODE_OK;                                                                                   \
    }                                                                                                            \
    DDS_ReturnCode_t QNDynamicDataSet##T##Array(QNDynamicData* data, const char* name, DDS_Long index,          \
                                                DDS_ULong length, const CT* array)                               \
    {                                                                                                            \
        if (array == NULL) {                                                                                     \
            return DDS_RETCODE_BAD_PARAMETER;                                                                    \
        }                                                                                                        \
        return setPrimitiveArray(data, name, index, length, array, KIND);                                       \
    }                                                                                                            \
    DDS_ReturnCode_t QNDynamicDataSet##T##Seq(QNDynamicData* data, const char* name, DDS_Long index,            \
                                              const TSeq* seq)                                                   \
    {                                                                                                            \
        if (seq == NULL || (seq->_contiguousBuffer == NULL && seq->_length > 0)) {                               \
            return DDS_RETCODE_BAD_PARAMETER;                                                                    \
        }                                                                                                        \
        return setPrimitiveArray(data, name, index, seq->_length, seq->_contiguousBuffer, KIND);                \
    }
// In each line CT and KIND must describe the same width: the getters count bytes with sizeof(CT),
// while the setter stores widthOf(KIND) bytes per element.
QNDYNAMICDATA_ARRAY_DEFINE(Int8, DDS_Char, DDS_CharSeq, DDS_TK_CHAR)
QNDYNAMICDATA_ARRAY_DEFINE(UInt8, DDS_Octet, DDS_OctetSeq, DDS_TK_UCHAR)
QNDYNAMICDATA_ARRAY_DEFINE(Int16, DDS_Short, DDS_ShortSeq, DDS_TK_SHORT)
QNDYNAMICDATA_ARRAY_DEFINE(UInt16, DDS_UShort, DDS_UShortSeq, DDS_TK_USHORT)
QNDYNAMICDATA_ARRAY_DEFINE(Int32, DDS_Long, DDS_LongSeq, DDS_TK_INT)
QNDYNAMICDATA_ARRAY_DEFINE(UInt32, DDS_ULong, DDS_ULongSeq, DDS_TK_UINT)
QNDYNAMICDATA_ARRAY_DEFINE(Int64, DDS_LongLong, DDS_LongLongSeq, DDS_TK_LONGLONG)
QNDYNAMICDATA_ARRAY_DEFINE(UInt64, DDS_ULongLong, DDS_ULongLongSeq, DDS_TK_ULONGLONG)
QNDYNAMICDATA_ARRAY_DEFINE(Float32, DDS_Float, DDS_FloatSeq, DDS_TK_FLOAT)
QNDYNAMICDATA_ARRAY_DEFINE(Double64, DDS_Double, DDS_DoubleSeq, DDS_TK_DOUBLE)
QNDYNAMICDATA_ARRAY_DEFINE(Boolean, DDS_Boolean, DDS_BooleanSeq, DDS_TK_BOOLEAN)

/* ---- arrays and sequences of strings and constructed elements */

namespace {

// The record of a string or constructed collection member, with checks.
DDS_ReturnCode_t collectionMember(const QNDynamicData* data, const char* name, DDS_Long index, bool strings,
                                  QNDynamicDataMember** out, const QNDynamicData** cur, DDS_Long* pos)
{
    // strings chooses which family is accepted: string elements, or elements that are neither
    // strings nor primitive. Primitive collections are turned away in both cases, because their
    // values are not in element records.
    QNDynamicDataMember* m = lookup(data, name, index, cur, pos);
    if (m == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (m->_relatedData == NULL) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    const TCTypeKind ek = elementKind(m->_relatedData);
    if (strings ? ek != DDS_TK_STRING : (ek == DDS_TK_STRING || isPrimitive(ek))) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    *out = m;
    return DDS_RETCODE_OK;
}

// Stores texts (each non-null) into the first length records of nested.
DDS_ReturnCode_t storeTexts(QNDynamicData* nested, DDS_ULong length, DDS_Boolean key,
                            const char* (*textAt)(const void*, DDS_ULong), const void* source)
{
    // nested must own at least length records, which both callers see to. _usedCount is set after
    // the last text is stored, so a failure keeps the old count although the texts before it have
    // already been replaced.
    for (DDS_ULong i = 0; i < length; ++i) {
        const char* text = textAt(source, i);
        if (text == NULL) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        QNDynamicDataMember* r = recordAt(nested, static_cast<DDS_Long>(i));
        r->_memberType = DDS_TK_STRING;
        r->_isKey = key;
        const size_t n = strlen(text) + 1;
        if (n > 0x7FFFFFFFu || !storeText(r, text, static_cast<DDS_ULong>(n))) {
            return DDS_RETCODE_ERROR;
        }
    }
    nested->_buffer._usedCount = static_cast<DDS_Long>(length);
    return DDS_RETCODE_OK;
}

const char* arrayText(const void* source, DDS_ULong i)
{
    return static_cast<const char* const*>(source)[i];
}

const char* seqText(const void* source, DDS_ULong i)
{
    // A sequence holds its strings either in one array or through an array of pointers to them;
    // the contiguous form wins when both exist. A missing pointer reads as a null text, which the
    // setter rejects.
    const DDS_StringSeq* seq = static_cast<const DDS_StringSeq*>(source);
    if (seq->_contiguousBuffer != NULL) {
        return seq->_contiguousBuffer[i];
    }
    return seq->_discontiguousBuffer != NULL && seq->_discontiguousBuffer[i] != NULL ? *seq->_discontiguousBuffer[i]
                                                                                     : NULL;
}

}  // namespace

DDS_ReturnCode_t QNDynamicDataGetStringArray(const QNDynamicData* data, char** array, DDS_ULong* length,
                                             const char* name, DDS_Long index)
{
    QNDynamicDataMember* m = NULL;
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    if (array == NULL || length == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t r = collectionMember(data, name, index, true, &m, &cur, &pos);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    const DDS_ULong used = static_cast<DDS_ULong>(m->_relatedData->_buffer._usedCount);
    // *length is the caller's room on entry and the number written on return: room 10 with 4 used
    // elements gives 4.
    const DDS_ULong n = *length < used ? *length : used;
    for (DDS_ULong i = 0; i < n; ++i) {
        // The entry is set to null so that QNDynamicDataGetString allocates it; a string the
        // caller had there is not freed. The new strings belong to the caller, and an element that
        // was not set leaves null. If one fails, those before it stay in the array and *length is
        // unchanged.
        array[i] = NULL;
        DDS_ULong size = 0;
        r = QNDynamicDataGetString(m->_relatedData, &array[i], &size, NULL, static_cast<DDS_Long>(i));
        if (r != DDS_RETCODE_OK) {
            return r;
        }
    }
    *length = n;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataGetStringSeq(const QNDynamicData* data, DDS_StringSeq* seq, const char* name,
                                           DDS_Long index)
{
    QNDynamicDataMember* m = NULL;
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    if (seq == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t r = collectionMember(data, name, index, true, &m, &cur, &pos);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    const DDS_ULong used = static_cast<DDS_ULong>(m->_relatedData->_buffer._usedCount);
    if (!DDS_StringSeq_ensure_length(seq, used, used)) {
        return DDS_RETCODE_ERROR;
    }
    for (DDS_ULong i = 0; i < used; ++i) {
        const QNDynamicDataMember* e = recordAt(m->_relatedData, static_cast<DDS_Long>(i));
        // An element that was not set becomes an empty text, so no null string is put into the
        // sequence.
        DDS_String text = const_cast<DDS_String>(e->_memberSize > 0 ? valueBytes(e) : "");
        if (!DDS_StringSeq_set(seq, i, &text)) {
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataSetStringArray(QNDynamicData* data, const char* name, DDS_Long index,
                                             DDS_ULong length, const char* const* array)
{
    QNDynamicDataMember* m = NULL;
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    if (array == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t r = collectionMember(data, name, index, true, &m, &cur, &pos);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    DDS_Boolean key;
    if (!holderKey(cur, pos, &key)) {
        return DDS_RETCODE_ERROR;
    }
    // Records are not added here. A string array has its full number from the bind, while a
    // sequence may still own just its prototype; QNDynamicDataSetStringSeq makes new records
    // instead.
    if (static_cast<DDS_ULong>(m->_relatedData->_buffer._ownedCount) < length) {
        return DDS_RETCODE_ERROR;
    }
    // The texts are all checked before the first is stored, so a null among them leaves the member
    // unchanged.
    for (DDS_ULong i = 0; i < length; ++i) {
        if (array[i] == NULL) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
    }
    return storeTexts(m->_relatedData, length, key, arrayText, array);
}

DDS_ReturnCode_t QNDynamicDataSetStringSeq(QNDynamicData* data, const char* name, DDS_Long index,
                                           const DDS_StringSeq* seq)
{
    QNDynamicDataMember* m = NULL;
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    if (seq == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t r = collectionMember(data, name, index, true, &m, &cur, &pos);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    DDS_Boolean key;
    if (!holderKey(cur, pos, &key)) {
        return DDS_RETCODE_ERROR;
    }
    if (seq->_length > 0 && seq->_contiguousBuffer == NULL && seq->_discontiguousBuffer == NULL) {
        return DDS_RETCODE_ERROR;
    }
    QNDynamicData* nested = m->_relatedData;
    // The element records are replaced by as many as the sequence has strings. That happens before
    // the texts are checked for null, so after such an error the earlier elements are gone.
    QNDynamicDataProperty_t props = nested->_buffer._properties;
    props._initialMemberCount = static_cast<DDS_Long>(seq->_length);
    const DDS_Long elements = props._initialMemberCount;
    if (!QNDynamicDataBufferInitialize(&nested->_buffer, &props)) {
        return DDS_RETCODE_ERROR;
    }
    nested->_buffer._properties._initialMemberCount = elements;
    for (DDS_ULong i = 0; i < seq->_length; ++i) {
        if (seqText(seq, i) == NULL) {
            return DDS_RETCODE_ERROR;
        }
    }
    return storeTexts(nested, seq->_length, key, seqText, seq);
}

DDS_ReturnCode_t QNDynamicDataGetComplexMemberArrayConst(const QNDynamicData* data, const QNDynamicData** array,
                                                         DDS_ULong* length, const char* name, DDS_Long index)
{
    // Fills array with pointers to the element data, which the member still owns and which go away
    // when it is set again. Nothing is allocated, so the caller has nothing to delete.
    QNDynamicDataMember* m = NULL;
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    if (array == NULL || length == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t r = collectionMember(data, name, index, false, &m, &cur, &pos);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    const DDS_ULong used = static_cast<DDS_ULong>(m->_relatedData->_buffer._usedCount);
    const DDS_ULong n = *length < used ? *length : used;
    for (DDS_ULong i = 0; i < n; ++i) {
        const QNDynamicData* e = recordAt(m->_relatedData, static_cast<DDS_Long>(i))->_relatedData;
        if (e == NULL) {
            return DDS_RETCODE_ILLEGAL_OPERATION;
        }
        array[i] = e;
    }
    *length = n;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataGetComplexMemberArray(const QNDynamicData* data, QNDynamicData** array,
                                                    DDS_ULong* length, const char* name, DDS_Long index)
{
    QNDynamicDataMember* m = NULL;
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    if (array == NULL || length == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t r = collectionMember(data, name, index, false, &m, &cur, &pos);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    const DDS_ULong used = static_cast<DDS_ULong>(m->_relatedData->_buffer._usedCount);
    const DDS_ULong n = *length < used ? *length : used;
    for (DDS_ULong i = 0; i < n; ++i) {
        const QNDynamicData* e = recordAt(m->_relatedData, static_cast<DDS_Long>(i))->_relatedData;
        if (e == NULL) {
            return DDS_RETCODE_ILLEGAL_OPERATION;
        }
        // A null entry gets a new object shaped like the element. An entry that is not null is
        // taken as an existing object and copied over, so the caller must initialise the array.
        // Objects made before a failure stay in it for the caller to delete.
        if (array[i] == NULL) {
            array[i] = QNDynamicDataNewEx(e->_type, &e->_buffer._properties);
            if (array[i] == NULL) {
                return DDS_RETCODE_ERROR;
            }
        }
        r = QNDynamicDataCopy(array[i], e);
        if (r != DDS_RETCODE_OK) {
            return r;
        }
    }
    *length = n;
    return DDS_RETCODE_OK;
}

static DDS_ReturnCode_t setComplexElements(QNDynamicData* data, const char* name, DDS_Long index, DDS_ULong length,
                                           const QNDynamicData* const* array, bool sequence)
{
    QNDynamicDataMember* m = NULL;
    const QNDynamicData* cur = NULL;
    DDS_Long pos = 0;
    // An array has to be given at least one element, while a sequence may be set to none.
    if (array == NULL || (!sequence && length < 1)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t r = collectionMember(data, name, index, false, &m, &cur, &pos);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    DDS_Boolean key;
    if (!holderKey(cur, pos, &key)) {
        return DDS_RETCODE_ERROR;
    }
    QNDynamicData* nested = m->_relatedData;
    // Emptying a sequence just resets the count; its records remain owned and are reused or
    // replaced when elements are set again.
    if (sequence && length == 0) {
        nested->_buffer._usedCount = 0;
        return DDS_RETCODE_OK;
    }
    // Done ahead of any change, because the steps below release old records and could not bring
    // them back.
    for (DDS_ULong i = 0; i < length; ++i) {
        if (array[i] == NULL || array[i]->_type == NULL) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
    }
    const TCTypeKind ek = elementKind(nested);
    if (!sameSetterKind(ek, array[0]->_type->m_tcType)) {
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (static_cast<DDS_ULong>(nested->_buffer._ownedCount) < length) {
        // An array cannot grow beyond the records its type gave it. A sequence is rebuilt with
        // length records, up to kMaxElements, which is 16777216.
        if (!sequence || length > kMaxElements) {
            return DDS_RETCODE_ERROR;
        }
        QNDynamicDataProperty_t props = {static_cast<DDS_Long>(length), TypeCodeGetMaxLength(nested->_type), 1};
        if (!QNDynamicDataBufferInitialize(&nested->_buffer, &props)) {
            return DDS_RETCODE_ERROR;
        }
        nested->_buffer._properties._initialMemberCount = 0;
    }
    for (DDS_ULong i = 0; i < length; ++i) {
        const QNDynamicData* src = array[i];
        QNDynamicDataProperty_t props = {src->_buffer._usedCount, src->_buffer._properties._maxMemberCount,
                                         src->_buffer._properties._incrementCount};
        // The new element is complete before the old one in its slot is released, so a failed copy
        // leaves that slot as it was. The copy leaves link fields alone, and the parent is then
        // set to the collection.
        QNDynamicData* e = QNDynamicDataNewEx(src->_type, &props);
        if (e == NULL) {
            return DDS_RETCODE_ERROR;
        }
        r = QNDynamicDataCopyData(e, src);
        if (r != DDS_RETCODE_OK) {
            QNDynamicDataDelete(e);
            return r;
        }
        e->_parent = nested;
        QNDynamicDataMember* rec = recordAt(nested, static_cast<DDS_Long>(i));
        memberRelease(rec);
        rec->_relatedData = e;
        rec->_memberType = ek;
        rec->_isKey = key;
    }
    // Changed only after the loop has filled each slot, so the count does not take in slots that a
    // failure left without data.
    nested->_buffer._usedCount = static_cast<DDS_Long>(length);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataSetComplexMemberArray(QNDynamicData* data, const char* name, DDS_Long index,
                                                    DDS_ULong length, const QNDynamicData* const* array)
{
    return setComplexElements(data, name, index, length, array, false);
}

DDS_ReturnCode_t QNDynamicDataSetComplexMemberSequence(QNDynamicData* data, const char* name, DDS_Long index,
                                                       DDS_ULong length, const QNDynamicData* const* array)
{
    return setComplexElements(data, name, index, length, array, true);
}

/* ------------------------------------------------------------- CDR form and sizes */

namespace {

bool isSigned(TCTypeKind k)
{
    return k == DDS_TK_CHAR || k == DDS_TK_SHORT || k == DDS_TK_INT || k == DDS_TK_LONGLONG;
}

// A value of the kind widened to 64 bits (sign-extended for signed kinds).
QN_UINT64 widened(const void* bytes, TCTypeKind kind)
{
    // A char byte 0xFF becomes sixty-four one bits, while the same byte as unsigned char becomes
    // 255. memcpy is used because the bytes come from a char array with no promise of alignment
    // for wider types.
    switch (widthOf(kind)) {
    case 1: {
        QN_UINT8 v;
        memcpy(&v, bytes, 1);
        // QN_INT8 is plain char, unsigned on aarch64.
        return isSigned(kind) ? static_cast<QN_UINT64>(static_cast<QN_INT64>(static_cast<signed char>(v))) : v;
    }
    case 2: {
        QN_UINT16 v;
        memcpy(&v, bytes, 2);
        return isSigned(kind) ? static_cast<QN_UINT64>(static_cast<QN_INT64>(static_cast<QN_INT16>(v))) : v;
    }
    case 4: {
        QN_UINT32 v;
        memcpy(&v, bytes, 4);
        return isSigned(kind) ? static_cast<QN_UINT64>(static_cast<QN_INT64>(static_cast<QN_INT32>(v))) : v;
    }
    case 8: {
        QN_UINT64 v;
        memcpy(&v, bytes, 8);
        return v;
    }
    default:
        return 0;
    }
}

// Record i of a union counts when one of its labels equals the
// discriminator, both taken by the discriminator's kind, so a short or char
// of -1 matches the label -1 on any host.
bool unionSelects(const QNDynamicData* d, DDS_Long i)
{
    if (kindOf(d->_type) != DDS_TK_UNION || i == 0) {
        return true;
    }
    const QNDynamicDataMember* disc = recordAt(d, 0);
    const TCTypeKind dk = disc->_memberType;
    const DDS_Long width = widthOf(dk);
    // A discriminator that was not set selects no case, so just record 0 of such a union is
    // walked.
    if (width == 0 || disc->_memberSize < width) {
        return false;
    }
    // Both sides are cut to the width of the discriminator. For a short of -1 the mask is 0xFFFF
    // and the value 0xFFFF; the label -1 is widened to all one bits and cut to 0xFFFF as well, so
    // they match. Width 8 is handled apart because shifting a 64-bit value by 64 is undefined.
    const QN_UINT64 mask = width == 8 ? ~0ULL : ((1ULL << (8 * width)) - 1);
    const QN_UINT64 value = widened(disc->_fixedPart, dk) & mask;
    const QN_INT32 labels = TypeCodeGetLabelCount(d->_type, static_cast<QN_UINT32>(i - 1));
    for (QN_INT32 l = 0; l < labels; ++l) {
        const QN_UINT32 label =
            static_cast<QN_UINT32>(TypeCodeGetLabel(d->_type, static_cast<QN_UINT32>(i - 1), static_cast<QN_UINT32>(l), NULL));
        const QN_UINT64 wide = isSigned(dk) ? static_cast<QN_UINT64>(static_cast<QN_INT64>(static_cast<QN_INT32>(label)))
                                            : static_cast<QN_UINT64>(label);
        if ((wide & mask) == value) {
            return true;
        }
    }
    return false;
}

bool putZeros(CDRSerializer* cdr, DDS_ULong count, DDS_Long width)
{
    // As long as the widest primitive. Zeros go out one element at a time, so the serializer is
    // given the element width with each call.
    static const QN_UINT8 zero[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (DDS_ULong i = 0; i < count; ++i) {
        if (!CDRSerializerPutUntype(cdr, zero, static_cast<QN_UINT32>(width))) {
            return false;
        }
    }
    return true;
}

// Chooses what a walk takes: kFull leaves out union cases that are not selected, while kKey keeps
// to records with the key flag unless it is told to take the whole level.
enum class Walk { kFull, kKey };

DDS_ReturnCode_t serializeImpl(const QNDynamicData* d, CDRSerializer* cdr, Walk walk, bool allKey);

DDS_ReturnCode_t serializeRecord(const QNDynamicData* d, DDS_Long i, CDRSerializer* cdr, Walk walk, bool allKey)
{
    const QNDynamicDataMember* m = recordAt(d, i);
    const TCTypeKind k = m->_memberType;
    // A primitive that was not set is written as zeros, since a record starts with a cleared fixed
    // part; no size check is needed here.
    if (isPrimitive(k)) {
        return CDRSerializerPutUntype(cdr, m->_fixedPart, static_cast<QN_UINT32>(widthOf(k))) ? DDS_RETCODE_OK
                                                                                                 : DDS_RETCODE_ERROR;
    }
    if (k == DDS_TK_STRING) {
        const bool ok = m->_memberSize > 0
                            ? CDRSerializerPutString(cdr, valueBytes(m), static_cast<QN_UINT32>(m->_memberSize))
                            : CDRSerializerPutString(cdr, NULL, 0);
        return ok ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
    }
    const QNDynamicData* nested = m->_relatedData;
    if (nested == NULL) {
        return DDS_RETCODE_ERROR;
    }
    // Nested key walks: the base part with the caller's flag, others with
    // the record's own.
    const bool nestedAll = walk == Walk::kKey ? ((kindOf(d->_type) == DDS_TK_VALUETYPE && i == 0) ? allKey
                                                                                                    : m->_isKey != 0)
                                              : false;
    // A struct member marked key whose fields x and y are not marked writes both in the key form,
    // because nestedAll is true for it. A base part gets the caller's flag instead, so just its
    // own key members are written unless the caller asked for the whole level.
    if (isConstructed(k)) {
        return serializeImpl(nested, cdr, walk, nestedAll);
    }
    if (!isCollection(k)) {
        return DDS_RETCODE_ERROR;
    }
    const TCTypeKind ek = elementKind(nested);
    if (isPrimitive(ek)) {
        const DDS_Long width = widthOf(ek);
        const DDS_ULong stored = storedElements(m);
        if (k == DDS_TK_SEQUENCE) {
            // A sequence goes out as a 4-byte count and then its elements. The count is taken from
            // what is stored, so it cannot promise more elements than follow.
            const QN_UINT32 count = stored;
            if (!CDRSerializerPutUntype(cdr, &count, 4) ||
                !CDRSerializerPutUntypeArray(cdr, m->_variablePart, count, static_cast<QN_UINT32>(width))) {
                return DDS_RETCODE_ERROR;
            }
            return DDS_RETCODE_OK;
        }
        // An array always writes all its elements; those never stored are zeros.
        const DDS_ULong total = nested->_buffer._properties._maxMemberCount > 0
                                    ? static_cast<DDS_ULong>(nested->_buffer._properties._maxMemberCount)
                                    : 0;
        // With 5 elements in the type and 3 stored, 3 are copied and 2 zeros follow. No count is
        // written, as the reader takes it from the type.
        const DDS_ULong fromStore = stored < total ? stored : total;
        if (!CDRSerializerPutUntypeArray(cdr, m->_variablePart, fromStore, static_cast<QN_UINT32>(width)) ||
            !putZeros(cdr, total - fromStore, width)) {
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    // Strings, structs and nested collections have a record per element, so here the count is the
    // number of used records, which serializeImpl walks next.
    if (k == DDS_TK_SEQUENCE) {
        const QN_UINT32 count = static_cast<QN_UINT32>(nested->_buffer._usedCount);
        if (!CDRSerializerPutUntype(cdr, &count, 4)) {
            return DDS_RETCODE_ERROR;
        }
    }
    return serializeImpl(nested, cdr, walk, walk == Walk::kKey ? m->_isKey != 0 : false);
}

DDS_ReturnCode_t serializeImpl(const QNDynamicData* d, CDRSerializer* cdr, Walk walk, bool allKey)
{
    if (d == NULL || cdr == NULL) {
        return DDS_RETCODE_ERROR;
    }
    // Record order is wire order, and a value type's base part comes first because it is record 0.
    // The walk stops at the first failure, and what was written before it remains in the
    // serializer.
    for (DDS_Long i = 0; i < d->_buffer._usedCount; ++i) {
        if (walk == Walk::kFull && !unionSelects(d, i)) {
            continue;
        }
        if (walk == Walk::kKey && !allKey && !recordAt(d, i)->_isKey) {
            continue;
        }
        const DDS_ReturnCode_t r = serializeRecord(d, i, cdr, walk, allKey);
        if (r != DDS_RETCODE_OK) {
            return r;
        }
    }
    return DDS_RETCODE_OK;
}

// Describes the piece of a large sample at hand. Such a sample is a header followed by one bulk
// member, and a total of 0 means that the sample is not fragmented.
struct Fragment {
    // Where this payload starts within the whole sample; 0 is the first fragment, the one that
    // carries the header.
    DDS_ULong offset;
    DDS_ULong total;
    const char* payload;
    DDS_ULong payloadLength;
    // Bytes in front of the bulk data, so a payload at offset lands at offset - header within the
    // bulk block.
    DDS_ULong header;
    bool active() const { return total != 0; }
    // Copies the bulk bytes this fragment carries into a block of size bytes.
    bool copyBulk(DDS_Char* block, DDS_ULong size) const
    {
        // Meant for the first fragment, whose payload begins with the header: 1000 bytes with a
        // header of 24 give 976 bulk bytes. They are cut to the size of the block, and later
        // fragments supply the rest.
        if (payload == NULL || payloadLength < header) {
            return false;
        }
        DDS_ULong n = payloadLength - header;
        if (n > size) {
            n = size;
        }
        if (n > 0) {
            memcpy(block, payload + header, n);
        }
        return true;
    }
};

DDS_ReturnCode_t deserializeImpl(QNDynamicData* d, CDRDeserializer* cdr, DDS_ULong elementCount,
                                 const Fragment& frag, DDS_Boolean holderKey, bool nestedCollection);

bool getU32(CDRDeserializer* cdr, QN_UINT32* v)
{
    return CDRDeserializerGetUntype(cdr, v, 4);
}

DDS_ReturnCode_t readString(QNDynamicData* d, DDS_Long i, QNDynamicDataMember* m, CDRDeserializer* cdr,
                            const Fragment& frag)
{
    // L counts the NUL, so a type limit of 10 characters admits 11. That sum is done in 64 bits so
    // it cannot wrap, and a negative limit switches this check off. The checks come before a block
    // is sized from the received length.
    QN_UINT32 L = 0;
    if (!getU32(cdr, &L)) {
        return DDS_RETCODE_ERROR;
    }
    const TypeCodeHeader* st = recordType(d->_type, i);
    const QN_INT32 bound = TypeCodeGetMaxLength(st);
    // The length must fit the bytes there and the type's bound (plus NUL).
    if (L > CDRDeserializerGetBufferLength(cdr) ||
        (bound >= 0 && static_cast<QN_UINT64>(L) > static_cast<QN_UINT64>(bound) + 1) || L > 0x7FFFFFFFu) {
        return DDS_RETCODE_ERROR;
    }
    if (L == 0) {
        m->_memberSize = 0;
        return DDS_RETCODE_OK;
    }
    DDS_Char* dst = m->_fixedPart;
    if (L > static_cast<QN_UINT32>(kFixed)) {
        if (!ensureVariablePart(m, L)) {
            return DDS_RETCODE_ERROR;
        }
        dst = m->_variablePart;
        // In a fragmented sample the text is the bulk and just its first part is here. Its last
        // byte is set to NUL so that the unfinished text has an end; the fragment that carries the
        // end writes over it.
        if (frag.active()) {
            if (!frag.copyBulk(dst, L)) {
                return DDS_RETCODE_ERROR;
            }
            dst[L - 1] = '\0';
            m->_memberSize = static_cast<DDS_Long>(L);
            return DDS_RETCODE_OK;
        }
    }
    if (!CDRDeserializerGetUntypeArray(cdr, dst, L, 1) || dst[L - 1] != '\0') {
        // The bytes may already have replaced the old text, so on failure the member is marked as
        // not set.
        m->_memberSize = 0;
        return DDS_RETCODE_ERROR;  // a text without its NUL would be read past its end
    }
    m->_memberSize = static_cast<DDS_Long>(L);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t readPrimitiveElements(QNDynamicDataMember* m, QNDynamicData* nested, CDRDeserializer* cdr,
                                       DDS_ULong n, DDS_Long width, const Fragment& frag)
{
    // The product is taken in 64 bits and compared with the bytes at hand before memory is
    // requested. A fragmented sample is exempt from that comparison, because the rest of its
    // values arrive later.
    const uint64_t bytes = static_cast<uint64_t>(n) * static_cast<uint64_t>(width);
    if (!frag.active() && bytes > CDRDeserializerGetBufferLength(cdr)) {
        return DDS_RETCODE_ERROR;
    }
    if (bytes > 0x7FFFFFFFu || !ensureVariablePart(m, static_cast<DDS_ULong>(bytes))) {
        return DDS_RETCODE_ERROR;
    }
    if (frag.active()) {
        if (!frag.copyBulk(m->_variablePart, static_cast<DDS_ULong>(bytes))) {
            return DDS_RETCODE_ERROR;
        }
    } else if (!CDRDeserializerGetUntypeArray(cdr, m->_variablePart, n, static_cast<QN_UINT32>(width))) {
        return DDS_RETCODE_ERROR;
    }
    // Element count and byte size are stored in full even from a first fragment, so the getters
    // already see the final length while later pieces are still to come.
    nested->_buffer._properties._initialMemberCount = static_cast<DDS_Long>(n);
    if (nested->_buffer._ownedCount > 0) {
        nested->_buffer._usedCount = 1;
    }
    m->_memberSize = static_cast<DDS_Long>(bytes);
    return DDS_RETCODE_OK;
}

// Makes nested own n element records, each of the element kind; elements
// that are not strings get their own data like the prototype.
bool recreateElements(QNDynamicData* nested, DDS_ULong n, DDS_Boolean key)
{
    const TypeCodeHeader* et = elementType(nested);
    const TCTypeKind ek = kindOf(et);
    // Has to be read before the buffer is set up again, because that deletes the prototype along
    // with the old records.
    DDS_Long protoCount = 0;
    if (nested->_buffer._ownedCount > 0 && recordAt(nested, 0)->_relatedData != NULL) {
        protoCount = recordAt(nested, 0)->_relatedData->_buffer._usedCount;
    }
    QNDynamicDataProperty_t props = nested->_buffer._properties;
    const DDS_Long elements = props._initialMemberCount;
    props._initialMemberCount = static_cast<DDS_Long>(n);
    if (!QNDynamicDataBufferInitialize(&nested->_buffer, &props)) {
        return false;
    }
    // The field served for a moment as the number of records to allocate; now it gets its earlier
    // value back.
    nested->_buffer._properties._initialMemberCount = elements;
    for (DDS_ULong i = 0; i < n; ++i) {
        QNDynamicDataMember* r = recordAt(nested, static_cast<DDS_Long>(i));
        r->_memberType = ek;
        r->_isKey = key;
        if (ek != DDS_TK_STRING) {
            QNDynamicDataProperty_t ep = DEFAULT_DYNAMIC_DATA_PROPERTY;
            ep._initialMemberCount = protoCount;
            // The new element data starts with as many records as the prototype used. When one
            // allocation fails, the elements made before it stay in nested and are freed with it.
            r->_relatedData = QNDynamicDataNewEx(et, &ep);
            if (r->_relatedData == NULL) {
                return false;
            }
            r->_relatedData->_parent = nested;
            if (ek == DDS_TK_SEQUENCE) {
                r->_relatedData->_buffer._usedCount = 0;
            }
        }
    }
    return true;
}

DDS_ReturnCode_t readCollection(QNDynamicDataMember* m, CDRDeserializer* cdr, const Fragment& frag)
{
    QNDynamicData* nested = m->_relatedData;
    if (nested == NULL) {
        return DDS_RETCODE_ERROR;
    }
    const TCTypeKind ek = elementKind(nested);
    const DDS_Long width = widthOf(ek);
    DDS_ULong n;
    if (m->_memberType == DDS_TK_SEQUENCE) {
        QN_UINT32 count = 0;
        if (!getU32(cdr, &count)) {
            return DDS_RETCODE_ERROR;
        }
        // Outside a fragment, a count above the number of bytes left is refused, on the assumption
        // that an element takes at least one byte: 5000 elements with 200 bytes left cannot be
        // right. A negative bound means that the type sets none, and kMaxElements still applies.
        const DDS_Long bound = nested->_buffer._properties._maxMemberCount;
        // Checked against the bound and the bytes there before anything is sized.
        if ((bound >= 0 && count > static_cast<QN_UINT32>(bound)) || count > kMaxElements ||
            (!frag.active() && count > CDRDeserializerGetBufferLength(cdr))) {
            return DDS_RETCODE_ERROR;
        }
        n = count;
    } else {
        n = nested->_buffer._properties._maxMemberCount > 0
                ? static_cast<DDS_ULong>(nested->_buffer._properties._maxMemberCount)
                : 0;
    }
    if (isPrimitive(ek)) {
        return readPrimitiveElements(m, nested, cdr, n, width, frag);
    }
    // Existing records are read into again where they suffice, so repeated reads into one object
    // need fewer allocations. Just a sequence that has outgrown its records is rebuilt.
    if (m->_memberType == DDS_TK_SEQUENCE && static_cast<DDS_ULong>(nested->_buffer._ownedCount) < n &&
        !recreateElements(nested, n, m->_isKey)) {
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t r = deserializeImpl(nested, cdr, n, frag, m->_isKey, true);
    if (r == DDS_RETCODE_OK) {
        // Set once the elements have been read, so records that a failed read left half filled are
        // not added to the count.
        nested->_buffer._usedCount = static_cast<DDS_Long>(n);
    }
    return r;
}

bool isZeroCopyBytes(const TypeCodeHeader* t)
{
    // The special layout is recognised by type name and member count alone, so another type with
    // this name and three members is read the same way.
    const QN_INT8* name = TypeCodeGetName(t);
    return TypeCodeGetMemberCount(t) == 3 && name != NULL && strcmp(name, "DDS_ZeroCopyBytes") == 0;
}

DDS_ReturnCode_t readZeroCopyBytes(QNDynamicData* d, CDRDeserializer* cdr)
{
    if (d->_buffer._ownedCount < 3) {
        return DDS_RETCODE_ERROR;
    }
    // The wire holds a 4-byte length and then that many raw bytes. They are spread over three
    // records: the length, a second one that is set to 0 without being read, and the byte
    // sequence.
    QNDynamicDataMember* len = recordAt(d, 0);
    QN_UINT32 total = 0;
    if (!getU32(cdr, &total)) {
        fputs("deserialize sample->totalLength failed.", stdout);
        return DDS_RETCODE_ERROR;
    }
    // The bulk must really be there.
    if (total > CDRDeserializerGetBufferLength(cdr) || total > 0x7FFFFFFFu) {
        return DDS_RETCODE_ERROR;
    }
    memcpy(len->_fixedPart, &total, 4);
    len->_memberSize = 4;
    QNDynamicDataMember* second = recordAt(d, 1);
    memset(second->_fixedPart, 0, 4);
    second->_memberSize = 4;
    // The bytes are a sequence's values, which live in the variable part
    // whatever their size: there every getter, writer and comparison finds them.
    QNDynamicDataMember* bulk = recordAt(d, 2);
    if (!ensureVariablePart(bulk, total) || !CDRDeserializerGetUntypeArray(cdr, bulk->_variablePart, total, 1)) {
        return DDS_RETCODE_ERROR;
    }
    bulk->_memberSize = static_cast<DDS_Long>(total);
    if (bulk->_relatedData != NULL && isCollection(bulk->_memberType)) {
        // The length is also the element count, as the elements are single bytes. Without it
        // storedElements would not count the new bytes, and the getters would miss them.
        bulk->_relatedData->_buffer._properties._initialMemberCount = static_cast<DDS_Long>(total);
        bulk->_relatedData->_buffer._usedCount = bulk->_relatedData->_buffer._ownedCount > 0 ? 1 : 0;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t deserializeImpl(QNDynamicData* d, CDRDeserializer* cdr, DDS_ULong elementCount,
                                 const Fragment& frag, DDS_Boolean holderKey, bool nestedCollection)
{
    if (d == NULL || cdr == NULL || d->_type == NULL) {
        return DDS_RETCODE_ERROR;
    }
    // Tested first, because this type has a wire layout that the member loop below does not
    // follow.
    if (isZeroCopyBytes(d->_type)) {
        return readZeroCopyBytes(d, cdr);
    }
    DDS_Long count;
    if (nestedCollection) {
        // The records here are elements, not members, so the number comes from the caller, who
        // read it from the wire or took it from the array type.
        count = static_cast<DDS_Long>(elementCount);
    } else {
        const QN_INT32 members = TypeCodeGetMemberCount(d->_type);
        // A type without members, such as a plain primitive, counts as one record. A value type
        // adds its base part: 3 members make 4 records.
        count = members > 0 ? members : 1;
        if (kindOf(d->_type) == DDS_TK_VALUETYPE) {
            ++count;
        }
    }
    // No records are made at this level: the data must have been bound, and a sequence enlarged,
    // beforehand.
    if (count > d->_buffer._ownedCount) {
        return DDS_RETCODE_ERROR;
    }
    if (frag.active() && count > 0) {
        // The bulk member is the last; a later fragment only adds its bytes.
        if (frag.total < frag.header) {
            return DDS_RETCODE_ERROR;
        }
        QNDynamicDataMember* last = recordAt(d, count - 1);
        // With a total of 5000 and a header of 200 the bulk is 4800 bytes, and a fragment at
        // offset 1400 lands at position 1200 of the block.
        const DDS_ULong bulk = frag.total - frag.header;
        // Has to be worked out before the block is made, while the old size is still there to
        // compare. A replacement starts out empty, and the element count is then set to the bulk
        // size, counting elements as single bytes.
        const bool replaced = roundUp64(bulk) > static_cast<DDS_ULong>(last->_variablePartSize);
        if (bulk > 0x7FFFFFFFu || !ensureVariablePart(last, bulk)) {
            return DDS_RETCODE_ERROR;
        }
        if (replaced && last->_relatedData != NULL) {
            last->_relatedData->_buffer._properties._initialMemberCount = static_cast<DDS_Long>(bulk);
            last->_relatedData->_buffer._usedCount = 1;
        }
        // Later fragments have no header to parse, so they are copied into place and end here,
        // while the first one goes on to the member loop. The range is checked against the block,
        // with the sum in 64 bits so that it cannot wrap.
        if (frag.offset != 0) {
            if (frag.offset < frag.header || frag.payload == NULL ||
                static_cast<QN_UINT64>(frag.offset - frag.header) + frag.payloadLength >
                    static_cast<QN_UINT64>(last->_variablePartSize)) {
                return DDS_RETCODE_ERROR;
            }
            memcpy(last->_variablePart + (frag.offset - frag.header), frag.payload, frag.payloadLength);
            return DDS_RETCODE_OK;
        }
    }
    for (DDS_Long i = 0; i < count; ++i) {
        // For a union this depends on the record order: the discriminator in record 0 has been
        // read by the time the cases are tested against it, so the received value decides and not
        // an old one.
        if (!unionSelects(d, i)) {
            continue;
        }
        QNDynamicDataMember* m = recordAt(d, i);
        if (nestedCollection) {
            m->_memberType = elementKind(d);
            m->_isKey = holderKey;
        }
        const TCTypeKind k = m->_memberType;
        DDS_ReturnCode_t r = DDS_RETCODE_OK;
        if (isPrimitive(k)) {
            if (!CDRDeserializerGetUntype(cdr, m->_fixedPart, static_cast<QN_UINT32>(widthOf(k)))) {
                return DDS_RETCODE_ERROR;
            }
            // The size marks the member as set, also when the value received is 0.
            m->_memberSize = widthOf(k);
        } else if (isConstructed(k)) {
            r = m->_relatedData != NULL ? deserializeImpl(m->_relatedData, cdr, 0, frag, DDS_BOOLEAN_FALSE, false)
                                        : DDS_RETCODE_ERROR;
        } else if (k == DDS_TK_STRING) {
            r = readString(d, i, m, cdr, frag);
        } else if (isCollection(k)) {
            r = readCollection(m, cdr, frag);
        } else {
            r = DDS_RETCODE_ERROR;
        }
        if (r != DDS_RETCODE_OK) {
            return r;
        }
    }
    return DDS_RETCODE_OK;
}

inline DDS_Long alignTo(DDS_Long o, DDS_Long w)
{
    // Raises o to the next multiple of w: 5 with 4 gives 8, and 8 stays 8.
    return w <= 1 ? o : (o + w - 1) / w * w;
}

// Actual size from offset o; -1 on failure. stopAtVariable: the fixed head.
DDS_Long sizeImpl(const QNDynamicData* d, DDS_Long o, bool stopAtVariable, Walk walk, bool allKey)
{
    // Follows the same record order as the serializer and carries the offset along, since padding
    // depends on it. A char, an int and the text ab from offset 0 give 1, then 8, then 12 after
    // the length field and 15 after the text with its NUL. The result is the end offset: from a
    // start other than 0 the caller subtracts the start to get a length.
    if (d == NULL) {
        return -1;
    }
    for (DDS_Long i = 0; i < d->_buffer._usedCount; ++i) {
        const QNDynamicDataMember* m = recordAt(d, i);
        if (walk == Walk::kFull && !unionSelects(d, i)) {
            continue;
        }
        if (walk == Walk::kKey && !allKey && !m->_isKey) {
            continue;
        }
        const TCTypeKind k = m->_memberType;
        const QNDynamicData* nested = m->_relatedData;
        const bool nestedAll = walk == Walk::kKey ? ((kindOf(d->_type) == DDS_TK_VALUETYPE && i == 0) ? allKey
                                                                                                        : m->_isKey != 0)
                                                  : false;
        if (isPrimitive(k)) {
            o = alignTo(o, widthOf(k)) + widthOf(k);
        } else if (isConstructed(k)) {
            o = sizeImpl(nested, o, stopAtVariable, walk, nestedAll);
        } else if (k == DDS_TK_STRING) {
            o = alignTo(o, 4) + 4;
            // The length field still belongs to the fixed head, so the walk stops after it and
            // before the characters, whose number varies from sample to sample.
            if (stopAtVariable) {
                return o;
            }
            o += m->_memberSize;
        } else if (isCollection(k)) {
            if (nested == NULL) {
                return -1;
            }
            if (k == DDS_TK_SEQUENCE) {
                o = alignTo(o, 4) + 4;
                if (stopAtVariable) {
                    return o;
                }
            }
            const TCTypeKind ek = elementKind(nested);
            if (isPrimitive(ek)) {
                DDS_ULong n = storedElements(m);
                // An array takes the element count of its type, matching the zeros that the
                // serializer adds for elements not stored.
                if (k == DDS_TK_ARRAY) {
                    n = nested->_buffer._properties._maxMemberCount > 0
                            ? static_cast<DDS_ULong>(nested->_buffer._properties._maxMemberCount)
                            : 0;
                }
                // With no elements there is no alignment padding to count either.
                if (n > 0) {
                    o = alignTo(o, widthOf(ek)) + static_cast<DDS_Long>(n) * widthOf(ek);
                }
            } else {
                o = sizeImpl(nested, o, stopAtVariable, walk, walk == Walk::kKey ? m->_isKey != 0 : false);
            }
        } else {
            return -1;
        }
        if (o < 0) {
            return -1;
        }
    }
    return o;
}

DDS_Long maxSizeImpl(const TypeCodeHeader* t, DDS_Long o, Walk walk, bool allKey, int depth);

// The largest size of one member type from o, or -1.
DDS_Long maxMember(const TypeCodeHeader* mt, DDS_Long o, Walk walk, bool allKey, int depth)
{
    // Offsets go in and come out as in sizeImpl, but with the type alone to go by. A result of -1
    // means that no largest size could be given, and callers pass it up unchanged.
    const TCTypeKind k = kindOf(mt);
    if (isPrimitive(k)) {
        return alignTo(o, widthOf(k)) + widthOf(k);
    }
    if (isConstructed(k) || k == DDS_TK_ARRAY) {
        return maxSizeImpl(mt, o, walk, allKey, depth + 1);
    }
    if (k == DDS_TK_STRING) {
        const QN_INT32 bound = TypeCodeGetMaxLength(mt);
        return bound < 0 ? -1 : alignTo(o, 4) + 4 + bound;
    }
    if (k == DDS_TK_SEQUENCE) {
        return maxSizeImpl(mt, alignTo(o, 4) + 4, walk, allKey, depth + 1);
    }
    return o;
}

DDS_Long maxSizeImpl(const TypeCodeHeader* t, DDS_Long o, Walk walk, bool allKey, int depth)
{
    // A type that reaches itself again through one of its members would recurse without end, so
    // nesting past 64 levels counts as a failure.
    if (t == NULL || depth > 64) {
        return -1;
    }
    const TCTypeKind tk = t->m_tcType;
    if (isCollection(tk)) {
        const QN_INT32 count = tk == DDS_TK_SEQUENCE ? TypeCodeGetMaxLength(t) : TypeCodeGetArrayElementCount(t);
        // A negative length stands for a collection without a limit, which has no largest size.
        if (count < 0) {
            return -1;
        }
        const TypeCodeHeader* et = TypeCodeGetElementType(t);
        const TCTypeKind ek = kindOf(et);
        if (walk == Walk::kKey && !allKey) {
            return o;  // a non-key collection adds nothing to the key form
        }
        if (isPrimitive(ek)) {
            const DDS_Long w = widthOf(ek);
            return count == 0 ? o : alignTo(o, w) + count * w;
        }
        // Elements are measured one after another because the padding in front of one depends on
        // where the last ended: a struct of int and char takes 5 bytes from offset 0 but 8 from
        // offset 5, 3 of them padding.
        for (QN_INT32 i = 0; i < count; ++i) {
            o = maxMember(et, o, walk, allKey, depth);
            if (o < 0) {
                return -1;
            }
        }
        return o;
    }
    if (tk == DDS_TK_VALUETYPE) {
        // The base comes first, as it does in the records, so that the offsets of the own members
        // start after it.
        o = maxSizeImpl(TypeCodeGetBaseType(t), o, walk, allKey, depth + 1);
        if (o < 0) {
            return -1;
        }
    }
    const QN_INT32 members = TypeCodeGetMemberCount(t);
    // The last three serve unions: discEnd is the offset after the discriminator, end the offset
    // after the largest case so far, and largest its size. Starting at -1 lets the first case
    // count even when it takes no bytes.
    DDS_Long discEnd = o, end = o, largest = -1;
    for (QN_INT32 i = 0; i < members; ++i) {
        const TypeCodeHeader* mt = TypeCodeGetMemberType(t, static_cast<QN_UINT32>(i));
        TypeCodeExceptionCode ec = TC_EC_OK;
        const bool key = TypeCodeIsMemberKey(t, static_cast<QN_UINT32>(i), &ec) != 0;
        // An exception for a union is ignored, as union members get no key flags at binding
        // either.
        if (ec != TC_EC_OK && tk != DDS_TK_UNION) {
            return -1;
        }
        if (walk == Walk::kKey) {
            if (tk == DDS_TK_UNION || (!allKey && !key)) {
                continue;
            }
            o = maxMember(mt, o, walk, allKey || key, depth);
        } else if (tk == DDS_TK_UNION && i > 0) {
            const DDS_Long s = maxMember(mt, i == 1 ? discEnd : end, walk, false, depth);
            if (s < 0) {
                return -1;
            }
            const DDS_Long size = s - (i == 1 ? discEnd : end);
            if (size > largest) {
                largest = size;
                end = discEnd + size;
            }
            continue;
        } else {
            o = maxMember(mt, o, walk, false, depth);
            if (tk == DDS_TK_UNION) {
                discEnd = end = o;
            }
        }
        if (o < 0) {
            return -1;
        }
    }
    return tk == DDS_TK_UNION && walk == Walk::kFull ? end : o;
}

}  // namespace

DDS_ReturnCode_t QNDynamicDataSerializeEx(const QNDynamicData* data, CDRSerializer* cdr)
{
    // Writes the used records in full, leaving out union cases that are not selected. The form
    // without the Ex ending does the same.
    return serializeImpl(data, cdr, Walk::kFull, false);
}

DDS_ReturnCode_t QNDynamicDataSerialize(const QNDynamicData* data, CDRSerializer* cdr)
{
    return QNDynamicDataSerializeEx(data, cdr);
}

DDS_ReturnCode_t QNDynamicDataSerializeKeyEx(const QNDynamicData* data, CDRSerializer* cdr, DDS_Boolean allKey)
{
    // With allKey set the members of the top level are written whether they are marked key or not;
    // without it just the marked ones are.
    return serializeImpl(data, cdr, Walk::kKey, allKey != 0);
}

DDS_ReturnCode_t QNDynamicDataSerializeKey(const QNDynamicData* data, CDRSerializer* cdr)
{
    return QNDynamicDataSerializeKeyEx(data, cdr, DDS_BOOLEAN_FALSE);
}

DDS_ReturnCode_t QNDynamicDataDeserializeEx(QNDynamicData* data, CDRDeserializer* cdr, DDS_ULong elementCount,
                                            DDS_ULong fragmentOffset, DDS_ULong totalSize, const char* payload,
                                            DDS_ULong payloadLength, DDS_ULong fixedHeaderLength)
{
    const Fragment frag{fragmentOffset, totalSize, payload, payloadLength, fixedHeaderLength};
    // When the top object is itself a collection, elementCount has to say how many elements
    // follow, as there is no holding member through which a count could be read. For other objects
    // elementCount is not used.
    const bool nested = data != NULL && isCollection(kindOf(data->_type));
    return deserializeImpl(data, cdr, elementCount, frag, DDS_BOOLEAN_FALSE, nested);
}

DDS_ReturnCode_t QNDynamicDataDeserialize(QNDynamicData* data, CDRDeserializer* cdr)
{
    // A total size of 0 turns the fragment handling off, so the whole sample is read from cdr.
    return QNDynamicDataDeserializeEx(data, cdr, 0, 0, 0, NULL, 0, 0);
}

DDS_ReturnCode_t QNDynamicDataDeserializeKey(QNDynamicData* data, CDRDeserializer* cdr)
{
    return QNDynamicDataDeserializeEx(data, cdr, 0, 0, 0, NULL, 0, 0);
}

DDS_Long QNDynamicDataGetSerializeSizeEx(const QNDynamicData* data, DDS_Long offset, DDS_Boolean fixedPartOnly)
{
    return sizeImpl(data, offset, fixedPartOnly != 0, Walk::kFull, false);
}

DDS_Long QNDynamicDataGetSerializeSize(const QNDynamicData* data, DDS_Long offset)
{
    return QNDynamicDataGetSerializeSizeEx(data, offset, DDS_BOOLEAN_FALSE);
}

DDS_Long QNDynamicDataGetSerializeKeySizeEx(const QNDynamicData* data, DDS_Long offset, DDS_Boolean allKey)
{
    return sizeImpl(data, offset, false, Walk::kKey, allKey != 0);
}

DDS_Long QNDynamicDataGetSerializeKeySize(const QNDynamicData* data, DDS_Long offset)
{
    return QNDynamicDataGetSerializeKeySizeEx(data, offset, DDS_BOOLEAN_FALSE);
}

DDS_Long QNDynamicDataGetMaxSerializeSizeEx(const TypeCodeHeader* type, DDS_Long offset)
{
    // Works from the type alone, so a buffer can be sized before there is a sample. The result is
    // an end offset counted from the offset passed in, and -1 says that no largest size could be
    // given.
    return maxSizeImpl(type, offset, Walk::kFull, false, 0);
}

DDS_Long QNDynamicDataGetMaxSerializeSize(const TypeCodeHeader* type, DDS_Long offset)
{
    return QNDynamicDataGetMaxSerializeSizeEx(type, offset);
}

DDS_Long QNDynamicDataGetMaxSerializeKeySizeEx(const TypeCodeHeader* type, DDS_Long offset, DDS_Boolean allKey)
{
    return maxSizeImpl(type, offset, Walk::kKey, allKey != 0, 0);
}

DDS_Long QNDynamicDataGetMaxSerializeKeySize(const TypeCodeHeader* type, DDS_Long offset)
{
    return QNDynamicDataGetMaxSerializeKeySizeEx(type, offset, DDS_BOOLEAN_FALSE);
}

/* ------------------------------------------------------------- text forms */

namespace {

// Limit for one formatted piece and for enlarging a text buffer, with the NUL included; text
// beyond it is cut.
const DDS_ULong kMaxPiece = 65536;
const char* const kTruncated = "printf buffer is not enough, output maybe truncated.\n";

// Points at the caller's own variables, because a growing text replaces the buffer and changes
// length and capacity. A null buffer, or one that holds a null pointer, sends the text to stdout
// instead.
struct Sink {
    char** buffer;
    DDS_ULong* length;
    DDS_ULong* capacity;
};

// Names its sink argument three times, so pass a plain variable or member and not an expression
// with side effects.
#define DD_PUT(sink, ...) QNDynamicDataPutValueToBuffer((sink).buffer, (sink).length, (sink).capacity, __VA_ARGS__)

void tabs(const Sink& s, DDS_Long depth)
{
    for (DDS_Long i = 0; i < depth; ++i) {
        DD_PUT(s, "\t");
    }
}

const char* boolText(DDS_Boolean b)
{
    return b ? "true" : "false";
}

const char* typeName(const TypeCodeHeader* t)
{
    // An empty text stands in for null, because the result is printed with %s.
    const char* n = TypeCodeImplGetTypeName(t);
    return n != NULL ? n : "";
}

// A scalar member's value read with the getter of its kind.
struct Scalar {
    // Which fields count depends on the kind: i and u hold integers, f the two floating kinds, and
    // text a boolean word, an enum name or a string.
    long long i = 0;
    unsigned long long u = 0;
    double f = 0;
    const char* text = NULL;
};

// OK, NO_DATA for a string that cannot be read, or the getter's failure.
DDS_ReturnCode_t readScalar(const QNDynamicData* d, DDS_Long pos, TCTypeKind k, bool enumNames, Scalar* v)
{
    DDS_ReturnCode_t r;
    // pos is a position among the own members, since the getters add the base record of a value
    // type themselves. A primitive that was not set ends as ERROR, while a string that was not set
    // gives NO_DATA, which the callers take as a quiet end and not as a failure.
    switch (k) {
    case DDS_TK_BOOLEAN: {
        DDS_Boolean x = 0;
        r = QNDynamicDataGetBoolean(d, &x, NULL, pos);
        v->text = boolText(x);
        v->u = x;
        break;
    }
    case DDS_TK_CHAR: {
        DDS_Char x = 0;
        r = QNDynamicDataGetInt8(d, &x, NULL, pos);
        // Both views are kept: the row form prints the character together with its unsigned code.
        v->i = x;
        v->u = static_cast<unsigned char>(x);
        break;
    }
    case DDS_TK_UCHAR: {
        DDS_Octet x = 0;
        r = QNDynamicDataGetUInt8(d, &x, NULL, pos);
        v->i = v->u = x;
        break;
    }
    case DDS_TK_SHORT: {
        DDS_Short x = 0;
        r = QNDynamicDataGetInt16(d, &x, NULL, pos);
        v->i = x;
        break;
    }
    case DDS_TK_USHORT: {
        DDS_UShort x = 0;
        r = QNDynamicDataGetUInt16(d, &x, NULL, pos);
        v->i = v->u = x;
        break;
    }
    case DDS_TK_INT: {
        DDS_Long x = 0;
        r = QNDynamicDataGetInt32(d, &x, NULL, pos);
        v->i = x;
        break;
    }
    case DDS_TK_UINT: {
        DDS_ULong x = 0;
        r = QNDynamicDataGetUInt32(d, &x, NULL, pos);
        v->i = static_cast<DDS_Long>(x);
        v->u = x;
        break;
    }
    case DDS_TK_ENUM: {
        DDS_ULong x = 0;
        r = QNDynamicDataGetEnum(d, &x, NULL, pos);
        v->i = static_cast<DDS_Long>(x);
        v->u = x;
        // The number is read before the name, so forms that show both have it ready. A value
        // without a name prints as an empty text.
        if (r == DDS_RETCODE_OK && enumNames) {
            r = QNDynamicDataGetEnumString(d, &v->text, NULL, pos);
            if (v->text == NULL) {
                v->text = "";
            }
        }
        break;
    }
    case DDS_TK_LONGLONG: {
        DDS_LongLong x = 0;
        r = QNDynamicDataGetInt64(d, &x, NULL, pos);
        v->i = x;
        break;
    }
    case DDS_TK_ULONGLONG: {
        DDS_ULongLong x = 0;
        r = QNDynamicDataGetUInt64(d, &x, NULL, pos);
        v->u = x;
        break;
    }
    case DDS_TK_FLOAT: {
        DDS_Float x = 0;
        r = QNDynamicDataGetFloat32(d, &x, NULL, pos);
        v->f = static_cast<double>(x);
        break;
    }
    case DDS_TK_DOUBLE:
        r = QNDynamicDataGetDouble64(d, &v->f, NULL, pos);
        break;
    case DDS_TK_STRING: {
        DDS_ULong size = 0;
        r = QNDynamicDataGetStringConst(d, &v->text, &size, NULL, pos);
        return r == DDS_RETCODE_OK && size > 0 ? DDS_RETCODE_OK : DDS_RETCODE_NO_DATA;
    }
    default:
        return DDS_RETCODE_ERROR;
    }
    return r == DDS_RETCODE_OK ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// One member line of the block form; OK, ERROR, or NO_DATA for a string
// whose read failed (which ends the block without failing it).
DDS_ReturnCode_t printScalar(const QNDynamicData* d, DDS_Long pos, const TypeCodeHeader* mt, const char* name,
                             bool enumNames, const Sink& s)
{
    const TCTypeKind k = kindOf(mt);
    Scalar v;
    // Reading comes before printing, so a member that cannot be read leaves no half line behind.
    const DDS_ReturnCode_t r = readScalar(d, pos, k, enumNames, &v);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    const char* tn = typeName(mt);
    switch (k) {
    case DDS_TK_BOOLEAN:
        DD_PUT(s, "%s %s : %s \n", tn, name, v.text);
        break;
    case DDS_TK_CHAR:
    case DDS_TK_UCHAR:
        DD_PUT(s, "%s %s : '%c' \n", tn, name, static_cast<int>(v.i));
        break;
    case DDS_TK_ENUM:
        if (enumNames) {
            DD_PUT(s, "%s %s : %s \n", tn, name, v.text);
        } else {
            DD_PUT(s, "%s %s : %d \n", tn, name, static_cast<int>(v.i));
        }
        break;
    case DDS_TK_LONGLONG:
        DD_PUT(s, "%s %s : %lld \n", tn, name, v.i);
        break;
    case DDS_TK_ULONGLONG:
        DD_PUT(s, "%s %s : %llu \n", tn, name, v.u);
        break;
    case DDS_TK_FLOAT:
    case DDS_TK_DOUBLE:
        DD_PUT(s, "%s %s : %f \n", tn, name, v.f);
        break;
    case DDS_TK_STRING:
        DD_PUT(s, "%s %s : \"%s\" \n", tn, name, v.text);
        break;
    default:  // the 16- and 32-bit integers
        DD_PUT(s, "%s %s : %d \n", tn, name, static_cast<int>(v.i));
        break;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t printBlock(const QNDynamicData* d, DDS_Long depth, bool isBase, const Sink& s, bool valueType);

// Member lines from record `first` on; type-code member = record - first.
DDS_ReturnCode_t printMembers(const QNDynamicData* d, DDS_Long first, DDS_Long depth, bool enumNames, const Sink& s)
{
    // The type code counts own members while the records include the base part, so for a value
    // type first is 1 and record 3 is member 2. The same shifted position goes to the getters,
    // which shift it back.
    for (DDS_Long i = first; i < d->_buffer._usedCount; ++i) {
        const QNDynamicDataMember* m = recordAt(d, i);
        const TypeCodeHeader* mt = TypeCodeGetMemberType(d->_type, static_cast<QN_UINT32>(i - first));
        const char* name = TypeCodeGetMemberName(d->_type, static_cast<QN_UINT32>(i - first));
        if (mt == NULL || name == NULL) {
            return DDS_RETCODE_ERROR;
        }
        const TCTypeKind k = m->_memberType;
        // Struct and value type members are left out here because printBlock indents its own
        // lines.
        if (k != DDS_TK_STRUCT && k != DDS_TK_VALUETYPE) {
            tabs(s, depth);
        }
        const DDS_Long pos = i - first;
        if (isPrimitive(k) || k == DDS_TK_STRING) {
            const DDS_ReturnCode_t r = printScalar(d, pos, mt, name, enumNames, s);
            if (r == DDS_RETCODE_NO_DATA) {
                return DDS_RETCODE_OK;  // an unreadable string ends the block quietly
            }
            if (r != DDS_RETCODE_OK) {
                return r;
            }
        } else if (k == DDS_TK_STRUCT || k == DDS_TK_VALUETYPE) {
            if (m->_relatedData == NULL) {
                return DDS_RETCODE_ERROR;
            }
            printBlock(m->_relatedData, depth, false, s, k == DDS_TK_VALUETYPE);
        } else if (k == DDS_TK_UNION) {
            continue;
        } else if (isCollection(k)) {
            if (m->_relatedData == NULL) {
                return DDS_RETCODE_ERROR;
            }
            const char* dims = TypeCodeImplPrintArrayDime(mt);
            DD_PUT(s, "%s %s", typeName(mt), name);
            DD_PUT(s, "%s : ", dims != NULL ? dims : "");
            QNDynamicDataPrintArray(m, depth, 0, s.buffer, s.length, s.capacity);
        } else {
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t printBlock(const QNDynamicData* d, DDS_Long depth, bool isBase, const Sink& s, bool valueType)
{
    if (d == NULL || d->_type == NULL) {
        return DDS_RETCODE_ERROR;
    }
    tabs(s, depth);
    if (isBase) {
        DD_PUT(s, "[base] ");
    }
    DD_PUT(s, "struct %s\n", typeName(d->_type));
    tabs(s, depth);
    DD_PUT(s, "{\n");
    DDS_Long first = 0;
    if (valueType) {
        if (d->_buffer._usedCount < 1) {
            return DDS_RETCODE_ERROR;
        }
        const QNDynamicData* base = recordAt(d, 0)->_relatedData;
        const TCTypeKind bk = kindOf(base != NULL ? base->_type : NULL);
        // The base is printed as a block of its own inside this one, one level deeper and marked
        // [base]. A union base is passed over without text, and other kinds are an error.
        if (bk == DDS_TK_STRUCT || bk == DDS_TK_VALUETYPE) {
            const DDS_ReturnCode_t r = printBlock(base, depth + 1, true, s, bk == DDS_TK_VALUETYPE);
            if (r != DDS_RETCODE_OK) {
                return r;
            }
        } else if (bk != DDS_TK_UNION) {
            return DDS_RETCODE_ERROR;
        }
        first = 1;
    }
    // valueType doubles as the choice of enum style: enums appear by name within a value type and
    // as numbers within a struct.
    const DDS_ReturnCode_t r = printMembers(d, first, depth + 1, valueType, s);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    tabs(s, depth);
    DD_PUT(s, "}\n");
    return DDS_RETCODE_OK;
}

// One primitive element of a collection in the block (row=false) or row
// form; the value at p of kind k.
void putElement(const Sink& s, TCTypeKind k, const DDS_Char* p, const TypeCodeHeader* et, bool row)
{
    // The row form leaves separators to arrayRows, so its numbers have no trailing space. Values
    // are copied out with memcpy because p points into a block of bytes and not at a typed object.
    switch (k) {
    case DDS_TK_SHORT:
    case DDS_TK_USHORT: {
        QN_INT16 v;
        memcpy(&v, p, 2);
        DD_PUT(s, row ? "%d" : "%d ", v);
        break;
    }
    case DDS_TK_INT:
    case DDS_TK_UINT: {
        QN_INT32 v;
        memcpy(&v, p, 4);
        DD_PUT(s, row ? "%d" : "%d ", v);
        break;
    }
    case DDS_TK_FLOAT: {
        float v;
        memcpy(&v, p, 4);
        DD_PUT(s, row ? "%f" : "%f ", static_cast<double>(v));
        break;
    }
    case DDS_TK_DOUBLE: {
        double v;
        memcpy(&v, p, 8);
        DD_PUT(s, row ? "%f" : "%f ", v);
        break;
    }
    case DDS_TK_BOOLEAN:
        DD_PUT(s, row ? "%s" : "%s ", boolText(static_cast<DDS_Boolean>(*p)));
        break;
    case DDS_TK_CHAR:
    case DDS_TK_UCHAR: {
        const unsigned char c = static_cast<unsigned char>(*p);
        DD_PUT(s, row ? "%u(%c)" : "%u(%c) ", c, c);
        break;
    }
    case DDS_TK_ENUM: {
        QN_UINT32 v;
        memcpy(&v, p, 4);
        const char* name = TypeCodeGetEnumString(et, v, NULL);
        DD_PUT(s, "%s(%u)", name != NULL ? name : "", v);
        break;
    }
    case DDS_TK_LONGLONG:
    case DDS_TK_ULONGLONG: {
        long long v;
        memcpy(&v, p, 8);
        DD_PUT(s, row ? "%lld" : "%lld ", v);
        break;
    }
    default:
        break;
    }
}

}  // namespace

DDS_Long QNDynamicDataPutValueToBuffer(char** buffer, DDS_ULong* length, DDS_ULong* capacity, const char* format, ...)
{
    // Formats into a stack buffer first and goes to the heap just for longer text: 300 characters
    // are tried with 128, 256 and then 512 bytes. The result is 0 even when text was cut; -1 means
    // that there was no memory for the piece and nothing was added.
    char small[128];
    char* piece = small;
    DDS_ULong size = sizeof(small);
    va_list args;
    for (;;) {
        // vsnprintf uses up the argument list, so it is started anew for each attempt.
        va_start(args, format);
        const int n = vsnprintf(piece, size, format, args);
        va_end(args);
        if (n < 0) {
            piece[0] = '\0';
            break;
        }
        // n leaves out the NUL, so the text fits only when n is below the size, not equal to it.
        if (static_cast<DDS_ULong>(n) < size) {
            break;
        }
        if (size >= kMaxPiece) {
            fputs(kTruncated, stdout);
            break;
        }
        const DDS_ULong next = size * 2;
        char* bigger = static_cast<char*>(QNMalloc(NULL, next));
        if (bigger == NULL) {
            printf("malloc(%u) for printf failed.\n", static_cast<unsigned>(next));
            if (piece != small) {
                QNDealloc(NULL, piece);
            }
            return -1;
        }
        if (piece != small) {
            QNDealloc(NULL, piece);
        }
        piece = bigger;
        size = next;
    }
    if (buffer == NULL || *buffer == NULL) {
        fputs(piece, stdout);
    } else {
        const DDS_ULong n = strlen(piece);
        DDS_ULong cap = *capacity;
        bool capped = false;
        // Doubles until the text and its NUL fit: a capacity of 1024 with 1000 used and 100 to add
        // becomes 2048. Growth ends at kMaxPiece. The capacity passed in must be above 0, as the
        // doubling starts from it.
        while (*length + n >= cap && !capped) {
            if (cap * 2 > kMaxPiece) {
                fputs(kTruncated, stdout);
                capped = true;
            } else {
                cap *= 2;
            }
        }
        if (cap != *capacity) {
            char* grown = static_cast<char*>(QNMalloc(NULL, cap));
            // If the larger buffer cannot be had, the old one stays in use and the text is cut to
            // the room left in it.
            if (grown != NULL) {
                memset(grown, 0, cap);
                memcpy(grown, *buffer, *length);
                QNDealloc(NULL, *buffer);
                *buffer = grown;
                *capacity = cap;
            }
        }
        // One byte is kept back for the NUL written below, so the buffer holds a terminated string
        // after the call.
        DDS_ULong room = *capacity > *length + 1 ? *capacity - *length - 1 : 0;
        const DDS_ULong take = n < room ? n : room;
        memcpy(*buffer + *length, piece, take);
        *length += take;
        (*buffer)[*length] = '\0';
    }
    if (piece != small) {
        QNDealloc(NULL, piece);
    }
    return 0;
}

DDS_ReturnCode_t QNDynamicDataPrintStruct(const QNDynamicData* data, DDS_Long depth, DDS_Boolean isBase, DDS_ULong,
                                          char** buffer, DDS_ULong* length, DDS_ULong* capacity)
{
    // The false at the end treats record 0 as the first member. In a value type that record is the
    // base part, so value types go through QNDynamicDataPrintValueType.
    return printBlock(data, depth, isBase != 0, Sink{buffer, length, capacity}, false);
}

DDS_ReturnCode_t QNDynamicDataPrintValueType(const QNDynamicData* data, DDS_Long depth, DDS_Boolean isBase,
                                             DDS_ULong, char** buffer, DDS_ULong* length, DDS_ULong* capacity)
{
    return printBlock(data, depth, isBase != 0, Sink{buffer, length, capacity}, true);
}

DDS_ReturnCode_t QNDynamicDataPrintArray(const QNDynamicDataMember* member, DDS_Long depth, DDS_ULong,
                                         char** buffer, DDS_ULong* length, DDS_ULong* capacity)
{
    const Sink s{buffer, length, capacity};
    if (member == NULL || member->_relatedData == NULL) {
        return DDS_RETCODE_OK;
    }
    const QNDynamicData* nested = member->_relatedData;
    const TypeCodeHeader* et = elementType(nested);
    const TCTypeKind ek = kindOf(et);
    // Constructed elements are printed as blocks of their own between the brackets; strings and
    // primitives stay on one line, such as 3 [ 1 2 3 ].
    if (isConstructed(ek)) {
        DD_PUT(s, "%u [ \n", static_cast<unsigned>(nested->_buffer._usedCount));
        for (DDS_Long i = 0; i < nested->_buffer._usedCount; ++i) {
            printBlock(recordAt(nested, i)->_relatedData, depth + 1, false, s, ek == DDS_TK_VALUETYPE);
        }
        tabs(s, depth);
        DD_PUT(s, "]\n");
    } else if (ek == DDS_TK_STRING) {
        DD_PUT(s, "%u [ ", static_cast<unsigned>(nested->_buffer._usedCount));
        for (DDS_Long i = 0; i < nested->_buffer._usedCount; ++i) {
            const QNDynamicDataMember* e = recordAt(nested, i);
            DD_PUT(s, "%s, ", e->_memberSize > 0 ? valueBytes(e) : "");
        }
        DD_PUT(s, "]\n");
    } else {
        // The number in front is the count kept with the nested data, while the loop is limited to
        // values that are stored: a fresh array of 5 ints prints the 5 and no values.
        const DDS_ULong n = storedElements(member);
        DD_PUT(s, "%u [ ", static_cast<unsigned>(nested->_buffer._properties._initialMemberCount));
        if (isPrimitive(ek)) {
            for (DDS_ULong i = 0; i < n; ++i) {
                putElement(s, ek, member->_variablePart + i * static_cast<DDS_ULong>(widthOf(ek)), et, false);
            }
        } else {
            DD_PUT(s, "unsupported array or sequence element(%d)\n", static_cast<int>(ek));
        }
        DD_PUT(s, "]\n");
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QNDynamicDataPrint(const QNDynamicData* data, DDS_ULong)
{
    // Just structs and value types have a block form. The sink without a buffer sends the text to
    // stdout.
    const TCTypeKind k = QNDynamicDataGetTypeKind(data);
    if (k != DDS_TK_STRUCT && k != DDS_TK_VALUETYPE) {
        return DDS_RETCODE_ERROR;
    }
    return printBlock(data, 0, false, Sink{NULL, NULL, NULL}, k == DDS_TK_VALUETYPE);
}

static char* zeroedText(DDS_ULong size)
{
    char* text = static_cast<char*>(QNMalloc(NULL, size));
    if (text != NULL) {
        memset(text, 0, size);
    }
    return text;
}

char* QNDynamicDataGetPrintableString(const QNDynamicData* data)
{
    DDS_ULong capacity = 1024, length = 0;
    char* text = zeroedText(capacity);
    if (text == NULL) {
        return NULL;
    }
    const TCTypeKind k = QNDynamicDataGetTypeKind(data);
    if (k == DDS_TK_STRUCT || k == DDS_TK_VALUETYPE) {
        // The address of text is passed because the printer may replace the buffer, so the pointer
        // returned is the final one. The result is not looked at: after a failure the caller gets
        // what was written so far, and data of another kind gives an empty text.
        printBlock(data, 0, false, Sink{&text, &length, &capacity}, k == DDS_TK_VALUETYPE);
    }
    return text;
}

void QNDynamicDataReleasePrintableString(char* text)
{
    // Counterpart of QNDynamicDataGetPrintableString, whose text comes from QNMalloc and so has to
    // go back through QNDealloc.
    QNDealloc(NULL, text);
}

namespace {

// Two lines of tab-separated columns built side by side: type collects the member paths, value the
// values that belong to them.
struct Rows {
    Sink type;
    Sink value;
};

// P.name, or name alone under an empty path; false past 255 characters.
bool joinPath(char* out, const char* parent, const char* name)
{
    // Under the path pos the member x becomes pos.x. snprintf reports the full length even when it
    // cuts the text, so a result of 256 or more shows that the path did not fit with its NUL.
    const int n = parent[0] != '\0' ? snprintf(out, 256, "%s.%s", parent, name) : snprintf(out, 256, "%s", name);
    return n >= 0 && n < 256;
}

DDS_ReturnCode_t rowScalar(const QNDynamicData* d, DDS_Long pos, TCTypeKind k, const char* path, const Rows& rows)
{
    Scalar v;
    // The value is read before either row is touched, so a failed read cannot add a column to one
    // row and not to the other.
    const DDS_ReturnCode_t r = readScalar(d, pos, k, true, &v);
    if (r != DDS_RETCODE_OK) {
        return r;
    }
    const Sink& out = rows.value;
    switch (k) {
    case DDS_TK_BOOLEAN:
    case DDS_TK_STRING:
        DD_PUT(out, "%s\t", v.text);
        break;
    case DDS_TK_CHAR:
        DD_PUT(out, "%c(%d)\t", static_cast<int>(v.i), static_cast<int>(v.u));
        break;
    case DDS_TK_UCHAR:
        DD_PUT(out, "%c(%u)\t", static_cast<int>(v.i), static_cast<unsigned>(v.u));
        break;
    case DDS_TK_USHORT:
    case DDS_TK_UINT:
        DD_PUT(out, "%u\t", static_cast<unsigned>(v.u));
        break;
    case DDS_TK_ENUM:
        DD_PUT(out, "%s(%u)\t", v.text, static_cast<unsigned>(v.u));
        break;
    case DDS_TK_LONGLONG:
        DD_PUT(out, "%lld\t", v.i);
        break;
    case DDS_TK_ULONGLONG:
        DD_PUT(out, "%llu\t", v.u);
        break;
    case DDS_TK_FLOAT:
    case DDS_TK_DOUBLE:
        DD_PUT(out, "%f\t", v.f);
        break;
    default:  // SHORT and INT
        DD_PUT(out, "%d\t", static_cast<int>(v.i));
        break;
    }
    DD_PUT(rows.type, "%s\t", path);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t structRows(const QNDynamicData* d, const char* parent, const Rows& rows, int depth);

DDS_ReturnCode_t arrayRows(const QNDynamicDataMember* m, const char* parent, const Rows& rows, int depth)
{
    // Callers have made sure that the member has nested data; it is used here without a check.
    const QNDynamicData* nested = m->_relatedData;
    const TypeCodeHeader* at = nested->_type;
    const TypeCodeHeader* et = elementType(nested);
    const TCTypeKind ek = kindOf(et);
    // Dimensions: the array's own, or one as long as the sequence.
    QN_UINT32 dims[32];
    QN_INT32 ndims = 1;
    if (kindOf(at) == DDS_TK_ARRAY) {
        ndims = TypeCodeGetArrayDimensionCount(at);
        // dims has room for 32 dimensions, so a type with more is refused before the loop writes
        // into it.
        if (ndims < 1 || ndims > 32) {
            return DDS_RETCODE_ERROR;
        }
        for (QN_INT32 i = 0; i < ndims; ++i) {
            dims[i] = static_cast<QN_UINT32>(TypeCodeGetArrayDimension(at, static_cast<QN_UINT32>(i)));
        }
    } else {
        dims[0] = isPrimitive(ek) ? static_cast<QN_UINT32>(storedElements(m))
                                  : static_cast<QN_UINT32>(nested->_buffer._usedCount);
    }
    // Turns a flat element index into subscripts, last dimension first. With dims 2 and 3, index 4
    // gives [1] and leaves 1, which gives [1] again, so the text is [1][1]. The text is put
    // together in part because snprintf must not read from the buffer it writes. A dimension of 0
    // counts as 1 to avoid dividing by zero.
    auto suffix = [&](char* out, DDS_ULong index) {
        char part[256];
        size_t used = 0;
        out[0] = '\0';
        for (QN_INT32 dpos = ndims - 1; dpos >= 0; --dpos) {
            const QN_UINT32 len = dims[dpos] != 0 ? dims[dpos] : 1;
            const int n = snprintf(part, sizeof(part), "[%u]%s", static_cast<unsigned>(index % len), out);
            if (n < 0 || static_cast<size_t>(n) >= 256 - 1) {
                return false;
            }
            memcpy(out, part, static_cast<size_t>(n) + 1);
            used = static_cast<size_t>(n);
            index /= len;
        }
        (void)used;
        return true;
    };
    // Strings and constructed elements get columns of their own under an indexed path. Primitive
    // elements share one column instead: the path with its dimensions, such as a[2][3], and a list
    // with commas for the values.
    if (isConstructed(ek) || ek == DDS_TK_STRING) {
        for (DDS_Long i = 0; i < nested->_buffer._usedCount; ++i) {
            char suf[256];
            char path[512];
            // The buffer holds 512 bytes, but a path is still limited to 255 characters, the same
            // limit that joinPath sets for the members below it.
            if (!suffix(suf, static_cast<DDS_ULong>(i)) ||
                snprintf(path, sizeof(path), "%s%s", parent, suf) >= 256) {
                return DDS_RETCODE_ERROR;
            }
            const QNDynamicDataMember* e = recordAt(nested, i);
            if (ek == DDS_TK_STRING) {
                DD_PUT(rows.type, "%s\t", path);
                DD_PUT(rows.value, "%s\t", e->_memberSize > 0 ? valueBytes(e) : "");
            } else if (structRows(e->_relatedData, path, rows, depth + 1) != DDS_RETCODE_OK) {
                return DDS_RETCODE_ERROR;
            }
        }
        return DDS_RETCODE_OK;
    }
    // Elements of other kinds, such as collections inside a collection, add nothing to either row
    // and are not an error.
    if (!isPrimitive(ek)) {
        return DDS_RETCODE_OK;
    }
    DD_PUT(rows.type, "%s", parent);
    for (QN_INT32 i = 0; i < ndims; ++i) {
        DD_PUT(rows.type, "[%u]", dims[i]);
    }
    DD_PUT(rows.type, "\t");
    const DDS_ULong n = storedElements(m);
    for (DDS_ULong i = 0; i < n; ++i) {
        putElement(rows.value, ek, m->_variablePart + i * static_cast<DDS_ULong>(widthOf(ek)), et, true);
        // Commas separate the values of one array, and the tab after the last one closes its
        // column.
        DD_PUT(rows.value, i + 1 < n ? "," : "\t");
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t structRows(const QNDynamicData* d, const char* parent, const Rows& rows, int depth)
{
    if (d == NULL || d->_type == NULL || depth > 64) {
        return DDS_RETCODE_ERROR;
    }
    DDS_Long first = 0;
    // The base part is walked first and under the same parent path, so inherited members look like
    // own members in the rows. Own members then start at record 1.
    if (kindOf(d->_type) == DDS_TK_VALUETYPE) {
        if (d->_buffer._usedCount < 1 || structRows(recordAt(d, 0)->_relatedData, parent, rows, depth + 1) != 0) {
            return DDS_RETCODE_ERROR;
        }
        first = 1;
    }
    for (DDS_Long i = first; i < d->_buffer._usedCount; ++i) {
        // Of a union the discriminator and the selected case appear in the rows.
        if (!unionSelects(d, i)) {
            continue;
        }
        const QNDynamicDataMember* m = recordAt(d, i);
        const char* name = TypeCodeGetMemberName(d->_type, static_cast<QN_UINT32>(i - first));
        char path[256];
        if (name == NULL || !joinPath(path, parent, name)) {
            return DDS_RETCODE_ERROR;  // paths hold at most 255 characters
        }
        const TCTypeKind k = m->_memberType;
        if (isPrimitive(k) || k == DDS_TK_STRING) {
            const DDS_ReturnCode_t r = rowScalar(d, i - first, k, path, rows);
            // A string that was not set ends the rows of this structure without failing it; the
            // enclosing structure goes on with its next member.
            if (r == DDS_RETCODE_NO_DATA) {
                return DDS_RETCODE_OK;
            }
            if (r != DDS_RETCODE_OK) {
                return r;
            }
        } else if (isConstructed(k)) {
            if (structRows(m->_relatedData, path, rows, depth + 1) != DDS_RETCODE_OK) {
                return DDS_RETCODE_ERROR;
            }
        } else if (isCollection(k)) {
            if (m->_relatedData == NULL || arrayRows(m, path, rows, depth) != DDS_RETCODE_OK) {
                return DDS_RETCODE_ERROR;
            }
        } else {
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

}  // namespace

DDS_ReturnCode_t QNDynamicDataPrintStructRow(const QNDynamicData* data, const char* parentPath, char** typeRow,
                                             DDS_ULong* typeLength, DDS_ULong* typeCapacity, char** valueRow,
                                             DDS_ULong* valueLength, DDS_ULong* valueCapacity)
{
    // A null path means none, so the member names then stand alone. Each row has its own buffer,
    // length and capacity and grows independently of the other.
    const Rows rows{{typeRow, typeLength, typeCapacity}, {valueRow, valueLength, valueCapacity}};
    return structRows(data, parentPath != NULL ? parentPath : "", rows, 0);
}

DDS_ReturnCode_t QNDynamicDataPrintArrayRow(const QNDynamicDataMember* member, const char* parentPath,
                                            char** typeRow, DDS_ULong* typeLength, DDS_ULong* typeCapacity,
                                            char** valueRow, DDS_ULong* valueLength, DDS_ULong* valueCapacity)
{
    if (member == NULL || member->_relatedData == NULL) {
        return DDS_RETCODE_ERROR;
    }
    const Rows rows{{typeRow, typeLength, typeCapacity}, {valueRow, valueLength, valueCapacity}};
    return arrayRows(member, parentPath != NULL ? parentPath : "", rows, 0);
}

DDS_ReturnCode_t QNDynamicDataGetPrintRow(const QNDynamicData* data, char** typeRow, char** valueRow)
{
    if (typeRow == NULL || valueRow == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Both rows start with 1024 bytes and may be replaced as they grow, which is why the caller's
    // own pointers are passed down. After a failed print the partly filled rows still belong to
    // the caller, who gives them back with QNDynamicDataReleasePrintRow.
    DDS_ULong tc = 1024, tl = 0, vc = 1024, vl = 0;
    *typeRow = zeroedText(tc);
    *valueRow = zeroedText(vc);
    if (*typeRow == NULL || *valueRow == NULL) {
        return DDS_RETCODE_ERROR;
    }
    return QNDynamicDataPrintStructRow(data, "", typeRow, &tl, &tc, valueRow, &vl, &vc) == DDS_RETCODE_OK
               ? DDS_RETCODE_OK
               : DDS_RETCODE_ERROR;
}

void QNDynamicDataReleasePrintRow(char* typeRow, char* valueRow)
{
    if (typeRow != NULL && valueRow != NULL) {
        QNDealloc(NULL, typeRow);
        QNDealloc(NULL, valueRow);
    }
}
