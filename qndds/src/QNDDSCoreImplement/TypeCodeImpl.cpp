// Type codes: the factory, creation, deep copy, deletion, members and queries.
#include "TypeCodeImpl.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <new>

#include "QNLog.h"
#include "QNMemPool.h"

TypeCodeFactoryImpl* g_typeCodeFactoryImpl = NULL;

namespace {

const char* const kUnit = "qndds/src/QNDDSCoreImplement/TypeCodeImpl";

#define TC_LOG_ERROR(...)                                                                          \
    do {                                                                                           \
        QNLogAquireLock();                                                                         \
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, kUnit, __FUNCTION__, __LINE__, __VA_ARGS__);   \
        QNLogReleaseLock();                                                                        \
    } while (0)

const TCTypeKind bufferedKind[TYPECODE_PRIMITIVE_NUM] = {
    DDS_TK_CHAR, DDS_TK_UCHAR, DDS_TK_BOOLEAN,  DDS_TK_SHORT,     DDS_TK_USHORT, DDS_TK_INT,
    DDS_TK_UINT, DDS_TK_LONGLONG, DDS_TK_ULONGLONG, DDS_TK_FLOAT, DDS_TK_DOUBLE};

const QN_INT32 bufferedIndex[19] = {-1, 3,  5,  4,  6,  9,  10, 2,  0, 1,
                                    -1, -1, -1, -1, -1, -1, -1, 7, 8};

const char* const s_primitiveName[19] = {
    "null",   "short",  "Int32",  "ushort", "uint",     "float",   "double", "bool",     "Char8",    "uchar8",
    NULL,     NULL,     NULL,     "string", "sequence", "array",   NULL,     "longlong", "ulonglong"};

const QN_UINT32 kAppend = 0xFFFFFFFFu;

// Serialises the first creation (and a finalisation) of the factory.
std::recursive_mutex& factoryCreationMutex()
{
    static std::recursive_mutex m;
    return m;
}

TypeCodeFactoryImpl* loadFactory()
{
    return __atomic_load_n(&g_typeCodeFactoryImpl, __ATOMIC_ACQUIRE);
}

QN_INT8* copyName(const QN_INT8* name)
{
    const size_t n = strlen(name) + 1;
    if (n > UINT32_MAX) {
        return NULL;
    }
    QN_INT8* copy = static_cast<QN_INT8*>(QNMalloc(NULL, static_cast<unsigned>(n)));
    if (copy != NULL) {
        memcpy(copy, name, n);
    }
    return copy;
}

// A block of count 32-bit values, or null when it cannot be had.
QN_UINT32* copyWords(const QN_UINT32* words, QN_UINT32 count)
{
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(QN_UINT32);
    if (bytes == 0 || bytes > UINT32_MAX) {
        return NULL;
    }
    QN_UINT32* copy = static_cast<QN_UINT32*>(QNMalloc(NULL, static_cast<unsigned>(bytes)));
    if (copy != NULL) {
        memcpy(copy, words, static_cast<size_t>(bytes));
    }
    return copy;
}

template <class R>
R* allocRecord()
{
    return static_cast<R*>(QNMalloc(NULL, static_cast<unsigned>(sizeof(R))));
}

void fillHeader(TypeCodeHeader* h, TCTypeKind kind)
{
    h->m_tcType = kind;
    h->m_tclen = 0;
    h->m_userObject = NULL;
}

// A fresh named record of the kind with no members yet, or null (nothing kept) when memory runs out.
template <class R>
R* allocNamedTC(const QN_INT8* name, TCTypeKind kind)
{
    R* tc = allocRecord<R>();
    QN_INT8* nameCopy = tc != NULL ? copyName(name) : NULL;
    if (tc == NULL || nameCopy == NULL) {
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, tc);
        return NULL;
    }
    fillHeader(&tc->m_header, kind);
    tc->m_name = nameCopy;
    tc->m_memCount = 0;
    tc->m_members = NULL;
    return tc;
}

// Appends to the registry; false (nothing registered) when it cannot grow.
bool registerTC(TypeCodeFactoryImpl* self, TypeCodeHeader* tc)
{
    QNThreadMutexAcquire(&self->m_lock);
    const QN_UINT32 before = self->m_typecodes.size();
    self->m_typecodes.push_back(tc);
    const bool ok = self->m_typecodes.size() == before + 1;
    QNThreadMutexRelease(&self->m_lock);
    return ok;
}

void unregisterTC(TypeCodeFactoryImpl* self, const TypeCodeHeader* tc)
{
    QNThreadMutexAcquire(&self->m_lock);
    for (auto it = self->m_typecodes.begin(); it != self->m_typecodes.end(); ++it) {
        if (*it == tc) {
            self->m_typecodes.erase(it);
            break;
        }
    }
    QNThreadMutexRelease(&self->m_lock);
}

bool hasRecord(TCTypeKind kind)
{
    switch (kind) {
    case DDS_TK_STRUCT:
    case DDS_TK_VALUETYPE:
    case DDS_TK_UNION:
    case DDS_TK_ENUM:
    case DDS_TK_STRING:
    case DDS_TK_SEQUENCE:
    case DDS_TK_ARRAY:
        return true;
    default:
        return false;
    }
}

bool isPrimitiveKind(TCTypeKind kind)
{
    return (kind >= DDS_TK_SHORT && kind <= DDS_TK_UCHAR) || kind == DDS_TK_LONGLONG ||
           kind == DDS_TK_ULONGLONG;
}

// Registers a fresh record, or frees it (and its name) when that fails.
TypeCodeHeader* finishCreation(TypeCodeFactoryImpl* self, TypeCodeHeader* tc, QN_INT8* name)
{
    if (!registerTC(self, tc)) {
        QNDealloc(NULL, name);
        QNDealloc(NULL, tc);
        return NULL;
    }
    return tc;
}

// As finishCreation, for a record holding the clone of another code (null when
// cloning failed); the clone goes too when the record cannot be kept.
TypeCodeHeader* finishCreationWithChild(TypeCodeFactoryImpl* self, TypeCodeHeader* tc, QN_INT8* name,
                                        TypeCodeHeader* child)
{
    if (child == NULL) {
        QNDealloc(NULL, name);
        QNDealloc(NULL, tc);
        return NULL;
    }
    TypeCodeHeader* done = finishCreation(self, tc, name);
    if (done == NULL) {
        TypeCodeFactoryDeleteTC(self, child);
    }
    return done;
}

// Releases the nodes of a struct or value-type member list.
void deleteStructMembers(TypeCodeFactoryImpl* self, StructMemTypeCode* m)
{
    while (m != NULL) {
        StructMemTypeCode* next = m->m_nextMember;
        if (!TypeCodeFactoryDeleteTC(self, m->m_tc)) {
            TC_LOG_ERROR("struct delete member typecode failed.\n");
        }
        QNDealloc(NULL, m->m_name);
        QNDealloc(NULL, m);
        m = next;
    }
}

QN_INT32 addStructLikeMember(TypeCodeHeader* self, TCTypeKind kind, QN_UINT32 index, QN_UINT32 memberId,
                             const QN_INT8* name, const TypeCodeHeader* tc, QN_BOOLEAN isKey,
                             QN_BOOLEAN isOption)
{
    if (self == NULL || self->m_tcType != kind || name == NULL || tc == NULL) {
        return -1;
    }
    StructMemTypeCode** head;
    QN_UINT32* count;
    if (kind == DDS_TK_STRUCT) {
        StructTypeCode* s = reinterpret_cast<StructTypeCode*>(self);
        head = &s->m_members;
        count = &s->m_memCount;
    } else {
        ValueTypeTypeCode* v = reinterpret_cast<ValueTypeTypeCode*>(self);
        head = &v->m_members;
        count = &v->m_memCount;
    }
    if (*count == static_cast<QN_UINT32>(INT32_MAX)) {
        return -1;
    }
    StructMemTypeCode* node = allocRecord<StructMemTypeCode>();
    QN_INT8* nameCopy = node != NULL ? copyName(name) : NULL;
    if (node == NULL || nameCopy == NULL) {
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, node);
        return -1;
    }
    node->m_length = 0;
    node->m_name = nameCopy;
    node->m_memberId = memberId;
    node->m_isKey = isKey;
    node->m_isOptional = isOption;
    node->m_tc = TypeCodeFactoryCloneTC(TypeCodeFactoryGetInstance(), tc);
    if (node->m_tc == NULL) {
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, node);
        return -1;
    }
    QN_UINT32 passed = 0;
    StructMemTypeCode** at = head;
    while (*at != NULL && passed < index) {
        at = &(*at)->m_nextMember;
        ++passed;
    }
    if (memberId == kAppend) {
        node->m_memberId = passed;
    }
    node->m_nextMember = *at;
    *at = node;
    ++*count;
    return static_cast<QN_INT32>(*count);
}

TypeCodeHeader* cloneStructLike(TypeCodeFactoryImpl* self, const TypeCodeHeader* tc)
{
    TypeCodeHeader* copy;
    const StructMemTypeCode* m;
    if (tc->m_tcType == DDS_TK_STRUCT) {
        const StructTypeCode* s = reinterpret_cast<const StructTypeCode*>(tc);
        copy = TypeCodeFactoryCreateStructTC(self, s->m_name, s->m_extensibilityKind);
        m = s->m_members;
    } else {
        const ValueTypeTypeCode* v = reinterpret_cast<const ValueTypeTypeCode*>(tc);
        copy = TypeCodeFactoryCreateValueTypeTC(self, v->m_name, v->m_modifier, v->m_extensibilityKind,
                                                v->m_base);
        m = v->m_members;
    }
    if (copy == NULL) {
        return NULL;
    }
    for (; m != NULL; m = m->m_nextMember) {
        if (addStructLikeMember(copy, tc->m_tcType, kAppend, kAppend, m->m_name, m->m_tc, m->m_isKey,
                                m->m_isOptional) < 0) {
            TypeCodeFactoryDeleteTC(self, copy);
            return NULL;
        }
    }
    return copy;
}

TypeCodeHeader* cloneUnion(TypeCodeFactoryImpl* self, const UnionTypeCode* u)
{
    TypeCodeHeader* copy = TypeCodeFactoryCreateUnionTC(self, u->m_name, u->m_switchTc, u->m_defaultIndex);
    if (copy == NULL) {
        return NULL;
    }
    for (const UnionMemTypeCode* m = u->m_members; m != NULL; m = m->m_nextMember) {
        if (TypeCodeAddMemberToUnion(copy, m->m_memberId - 1, m->m_name, m->m_labelCount, m->m_labels,
                                     m->m_tc) < 0) {
            TypeCodeFactoryDeleteTC(self, copy);
            return NULL;
        }
    }
    return copy;
}

TypeCodeHeader* cloneEnum(TypeCodeFactoryImpl* self, const EnumTypeCode* e)
{
    TypeCodeHeader* copy = TypeCodeFactoryCreateEnumTC(self, e->m_name, e->m_bitBound, e->m_extensibilityKind);
    if (copy == NULL) {
        return NULL;
    }
    for (const EnumMemTypeCode* m = e->m_members; m != NULL; m = m->m_nextMember) {
        if (TypeCodeAddMemberToEnum(copy, kAppend, m->m_name, m->m_value) < 0) {
            TypeCodeFactoryDeleteTC(self, copy);
            return NULL;
        }
    }
    return copy;
}

// The codes that a code owns directly.
template <class F>
void forEachOwned(const TypeCodeHeader* tc, F&& f)
{
    switch (tc->m_tcType) {
    case DDS_TK_STRUCT:
        for (const StructMemTypeCode* m = reinterpret_cast<const StructTypeCode*>(tc)->m_members; m != NULL;
             m = m->m_nextMember) {
            f(m->m_tc);
        }
        break;
    case DDS_TK_VALUETYPE: {
        const ValueTypeTypeCode* v = reinterpret_cast<const ValueTypeTypeCode*>(tc);
        f(v->m_base);
        for (const StructMemTypeCode* m = v->m_members; m != NULL; m = m->m_nextMember) {
            f(m->m_tc);
        }
        break;
    }
    case DDS_TK_UNION: {
        const UnionTypeCode* u = reinterpret_cast<const UnionTypeCode*>(tc);
        f(u->m_switchTc);
        for (const UnionMemTypeCode* m = u->m_members; m != NULL; m = m->m_nextMember) {
            f(m->m_tc);
        }
        break;
    }
    case DDS_TK_SEQUENCE:
        f(reinterpret_cast<const SequenceTypeCode*>(tc)->m_elementTc);
        break;
    case DDS_TK_ARRAY:
        f(reinterpret_cast<const ArrayTypeCode*>(tc)->m_elementTc);
        break;
    default:
        break;
    }
}

// Releases every registered code exactly once: only codes that no other
// registered code owns are deleted, and each deletion takes its nested
// copies out of the registry with it.
void releaseRegistered(TypeCodeFactoryImpl* self)
{
    for (;;) {
        TypeCodeHeader* top = NULL;
        QNThreadMutexAcquire(&self->m_lock);
        const QN_UINT32 n = self->m_typecodes.size();
        for (QN_UINT32 i = 0; i < n && top == NULL; ++i) {
            TypeCodeHeader* candidate = self->m_typecodes[i];
            bool owned = false;
            for (QN_UINT32 j = 0; j < n && !owned; ++j) {
                if (j != i) {
                    forEachOwned(self->m_typecodes[j], [&](const TypeCodeHeader* o) {
                        owned = owned || o == candidate;
                    });
                }
            }
            if (!owned) {
                top = candidate;
            }
        }
        QNThreadMutexRelease(&self->m_lock);
        if (top == NULL) {
            break;
        }
        const QN_UINT32 before = self->m_typecodes.size();
        TypeCodeFactoryDeleteTC(self, top);
        if (self->m_typecodes.size() >= before) {
            unregisterTC(self, top);  // a code it could not delete must not stop the loop
            if (self->m_typecodes.size() >= before) {
                break;
            }
        }
    }
}

template <class Node>
const Node* nodeAt(const Node* head, QN_UINT32 index)
{
    QN_UINT32 step = 0;
    while (head != NULL && step < index) {
        head = head->m_nextMember;
        ++step;
    }
    return head;
}

// Own members of a struct or value type, or null for other kinds.
bool structMembers(const TypeCodeHeader* self, const StructMemTypeCode** head, QN_UINT32* count)
{
    if (self->m_tcType == DDS_TK_STRUCT) {
        const StructTypeCode* s = reinterpret_cast<const StructTypeCode*>(self);
        *head = s->m_members;
        *count = s->m_memCount;
        return true;
    }
    if (self->m_tcType == DDS_TK_VALUETYPE) {
        const ValueTypeTypeCode* v = reinterpret_cast<const ValueTypeTypeCode*>(self);
        *head = v->m_members;
        *count = v->m_memCount;
        return true;
    }
    return false;
}

void setCode(TypeCodeExceptionCode* expCode, TypeCodeExceptionCode value)
{
    if (expCode != NULL) {
        *expCode = value;
    }
}

bool sameName(const QN_INT8* a, const QN_INT8* b)
{
    if (a == NULL || b == NULL) {
        return a == b;
    }
    return strcmp(a, b) == 0;
}

bool compareStructMembers(const StructMemTypeCode* a, const StructMemTypeCode* b)
{
    for (; a != NULL && b != NULL; a = a->m_nextMember, b = b->m_nextMember) {
        if (a->m_isKey != b->m_isKey || a->m_length != b->m_length || !sameName(a->m_name, b->m_name) ||
            !TypeCodeCompare(a->m_tc, b->m_tc)) {
            return false;
        }
    }
    return a == NULL && b == NULL;
}

}  // namespace

QN_INT32 TypeCodeFactoryImplTypeCodeKindToBufferIndex(TCTypeKind kind)
{
    if (kind < 0 || kind > DDS_TK_ULONGLONG) {
        return -1;
    }
    return bufferedIndex[kind];
}

TCTypeKind TypeCodeFactoryImplBufferIndexToTypeCodeKind(QN_UINT32 index)
{
    return index < TYPECODE_PRIMITIVE_NUM ? bufferedKind[index] : DDS_TK_UNKNOWN;
}

TypeCodeFactoryImpl* TypeCodeFactoryGetInstance(void)
{
    TypeCodeFactoryImpl* f = loadFactory();
    if (f != NULL) {
        return f;
    }
    std::lock_guard<std::recursive_mutex> guard(factoryCreationMutex());
    f = loadFactory();
    if (f != NULL) {
        return f;
    }
    f = allocRecord<TypeCodeFactoryImpl>();
    if (f == NULL) {
        return NULL;
    }
    f->m_wapperFunc = NULL;
    f->m_deleteFunc = NULL;
    f->m_userObject = NULL;
    f->m_primitiveNum = TYPECODE_PRIMITIVE_NUM;
    f->m_primitiveTC =
        static_cast<TypeCodeHeader*>(QNMalloc(NULL, static_cast<unsigned>(sizeof(TypeCodeHeader) * TYPECODE_PRIMITIVE_NUM)));
    if (f->m_primitiveTC == NULL) {
        QNDealloc(NULL, f);
        return NULL;
    }
    for (QN_UINT32 i = 0; i < TYPECODE_PRIMITIVE_NUM; ++i) {
        fillHeader(&f->m_primitiveTC[i], bufferedKind[i]);
    }
    new (&f->m_typecodes) QNVector<TypeCodeHeader*, QNBasicAllocator<TypeCodeHeader*> >();
    const int rc = QNThreadMutexInit(&f->m_lock);
    if (rc != 0) {
        TC_LOG_ERROR("QNThreadMutexInit failed(%d).", rc);
        typedef QNVector<TypeCodeHeader*, QNBasicAllocator<TypeCodeHeader*> > Registry;
        f->m_typecodes.~Registry();
        QNDealloc(NULL, f->m_primitiveTC);
        QNDealloc(NULL, f);
        return NULL;
    }
    __atomic_store_n(&g_typeCodeFactoryImpl, f, __ATOMIC_RELEASE);
    return f;
}

QN_BOOLEAN TypeCodeFactoryFinalize(void)
{
    std::lock_guard<std::recursive_mutex> guard(factoryCreationMutex());
    TypeCodeFactoryImpl* f = loadFactory();
    if (f == NULL) {
        return QN_TRUE;
    }
    if (f->m_deleteFunc != NULL && f->m_userObject != NULL) {
        releaseRegistered(f);
        for (QN_UINT32 i = 0; i < f->m_primitiveNum; ++i) {
            if (f->m_primitiveTC[i].m_userObject != NULL) {
                f->m_deleteFunc(f->m_primitiveTC[i].m_userObject);
                f->m_primitiveTC[i].m_userObject = NULL;
            }
        }
    }
    f->m_typecodes.clear(true);
    typedef QNVector<TypeCodeHeader*, QNBasicAllocator<TypeCodeHeader*> > Registry;
    f->m_typecodes.~Registry();
    QNThreadMutexDestroy(&f->m_lock);
    QNDealloc(NULL, f->m_primitiveTC);
    QNDealloc(NULL, f);
    __atomic_store_n(&g_typeCodeFactoryImpl, static_cast<TypeCodeFactoryImpl*>(NULL), __ATOMIC_RELEASE);
    return QN_TRUE;
}

TypeCodeHeader* TypeCodeFactoryGetPrimitiveTC(TypeCodeFactoryImpl* self, TCTypeKind kind)
{
    if (self == NULL) {
        return NULL;
    }
    const QN_INT32 slot = TypeCodeFactoryImplTypeCodeKindToBufferIndex(kind);
    if (slot < 0 || static_cast<QN_UINT32>(slot) >= self->m_primitiveNum) {
        return NULL;
    }
    return &self->m_primitiveTC[slot];
}

QN_BOOLEAN TypeCodeImplIsPrimitive(const TypeCodeHeader* tc)
{
    return isPrimitiveKind(tc->m_tcType) ? QN_TRUE : QN_FALSE;
}

TypeCodeHeader* TypeCodeFactoryCreateStructTC(TypeCodeFactoryImpl* self, const QN_INT8* name, ExtensibilityKind kind)
{
    if (self == NULL || name == NULL) {
        return NULL;
    }
    StructTypeCode* tc = allocNamedTC<StructTypeCode>(name, DDS_TK_STRUCT);
    if (tc == NULL) {
        return NULL;
    }
    tc->m_extensibilityKind = kind;
    return finishCreation(self, &tc->m_header, tc->m_name);
}

TypeCodeHeader* TypeCodeFactoryCreateValueTypeTC(TypeCodeFactoryImpl* self, const QN_INT8* name,
                                                 TypeCodeModifierKind modifierKind, ExtensibilityKind kind,
                                                 const TypeCodeHeader* baseTC)
{
    if (self == NULL || name == NULL || baseTC == NULL ||
        (baseTC->m_tcType != DDS_TK_STRUCT && baseTC->m_tcType != DDS_TK_VALUETYPE)) {
        return NULL;
    }
    ValueTypeTypeCode* tc = allocNamedTC<ValueTypeTypeCode>(name, DDS_TK_VALUETYPE);
    if (tc == NULL) {
        return NULL;
    }
    tc->m_modifier = modifierKind;
    tc->m_extensibilityKind = kind;
    tc->m_base = TypeCodeFactoryCloneTC(self, baseTC);
    return finishCreationWithChild(self, &tc->m_header, tc->m_name, tc->m_base);
}

TypeCodeHeader* TypeCodeFactoryCreateEnumTC(TypeCodeFactoryImpl* self, const QN_INT8* name, QN_UINT32 bitBound,
                                            ExtensibilityKind kind)
{
    if (self == NULL || name == NULL) {
        return NULL;
    }
    EnumTypeCode* tc = allocNamedTC<EnumTypeCode>(name, DDS_TK_ENUM);
    if (tc == NULL) {
        return NULL;
    }
    tc->m_bitBound = bitBound;
    tc->m_extensibilityKind = kind;
    return finishCreation(self, &tc->m_header, tc->m_name);
}

TypeCodeHeader* TypeCodeFactoryCreateUnionTC(TypeCodeFactoryImpl* self, const QN_INT8* name,
                                             const TypeCodeHeader* switchTC, QN_UINT32 defaultIdx)
{
    if (self == NULL || name == NULL || switchTC == NULL) {
        return NULL;
    }
    UnionTypeCode* tc = allocNamedTC<UnionTypeCode>(name, DDS_TK_UNION);
    if (tc == NULL) {
        return NULL;
    }
    tc->m_defaultIndex = defaultIdx;
    tc->m_extensibilityKind = DDS_MUTABLE_EXTENSIBILITY;
    tc->m_switchTc = TypeCodeFactoryCloneTC(self, switchTC);
    return finishCreationWithChild(self, &tc->m_header, tc->m_name, tc->m_switchTc);
}

TypeCodeHeader* TypeCodeFactoryCreateStringTC(TypeCodeFactoryImpl* self, QN_UINT32 length)
{
    if (self == NULL) {
        return NULL;
    }
    StringTypeCode* tc = allocRecord<StringTypeCode>();
    if (tc == NULL) {
        return NULL;
    }
    fillHeader(&tc->m_header, DDS_TK_STRING);
    tc->m_maxlen = length;
    return finishCreation(self, &tc->m_header, NULL);
}

TypeCodeHeader* TypeCodeFactoryCreateSequenceTC(TypeCodeFactoryImpl* self, QN_UINT32 maxLength,
                                                const TypeCodeHeader* tc)
{
    if (self == NULL || tc == NULL) {
        return NULL;
    }
    SequenceTypeCode* seq = allocRecord<SequenceTypeCode>();
    if (seq == NULL) {
        return NULL;
    }
    fillHeader(&seq->m_header, DDS_TK_SEQUENCE);
    seq->m_maxlen = maxLength;
    seq->m_elementTc = TypeCodeFactoryCloneTC(self, tc);
    return finishCreationWithChild(self, &seq->m_header, NULL, seq->m_elementTc);
}

TypeCodeHeader* TypeCodeFactoryCreateArrayTC(TypeCodeFactoryImpl* self, QN_UINT32 dimensionCount,
                                             const QN_UINT32* dimensions, const TypeCodeHeader* tc)
{
    if (self == NULL || dimensions == NULL || tc == NULL || dimensionCount == 0) {
        return NULL;
    }
    ArrayTypeCode* arr = allocRecord<ArrayTypeCode>();
    QN_UINT32* dims = arr != NULL ? copyWords(dimensions, dimensionCount) : NULL;
    if (arr == NULL || dims == NULL) {
        QNDealloc(NULL, dims);
        QNDealloc(NULL, arr);
        return NULL;
    }
    fillHeader(&arr->m_header, DDS_TK_ARRAY);
    arr->m_dimension = dimensionCount;
    arr->m_length = dims;
    arr->m_elementTc = TypeCodeFactoryCloneTC(self, tc);
    if (arr->m_elementTc == NULL) {
        QNDealloc(NULL, dims);
        QNDealloc(NULL, arr);
        return NULL;
    }
    TypeCodeHeader* elem = arr->m_elementTc;
    if (!registerTC(self, &arr->m_header)) {
        TypeCodeFactoryDeleteTC(self, elem);
        QNDealloc(NULL, dims);
        QNDealloc(NULL, arr);
        return NULL;
    }
    return &arr->m_header;
}

TypeCodeHeader* TypeCodeFactoryCloneTC(TypeCodeFactoryImpl* self, const TypeCodeHeader* tc)
{
    if (self == NULL || tc == NULL) {
        return NULL;
    }
    if (isPrimitiveKind(tc->m_tcType)) {
        return const_cast<TypeCodeHeader*>(tc);
    }
    TypeCodeHeader* copy = NULL;
    switch (tc->m_tcType) {
    case DDS_TK_STRUCT:
    case DDS_TK_VALUETYPE:
        copy = cloneStructLike(self, tc);
        break;
    case DDS_TK_UNION:
        copy = cloneUnion(self, reinterpret_cast<const UnionTypeCode*>(tc));
        break;
    case DDS_TK_ENUM:
        copy = cloneEnum(self, reinterpret_cast<const EnumTypeCode*>(tc));
        break;
    case DDS_TK_STRING:
        copy = TypeCodeFactoryCreateStringTC(self, reinterpret_cast<const StringTypeCode*>(tc)->m_maxlen);
        break;
    case DDS_TK_SEQUENCE: {
        const SequenceTypeCode* s = reinterpret_cast<const SequenceTypeCode*>(tc);
        copy = TypeCodeFactoryCreateSequenceTC(self, s->m_maxlen, s->m_elementTc);
        break;
    }
    case DDS_TK_ARRAY: {
        const ArrayTypeCode* a = reinterpret_cast<const ArrayTypeCode*>(tc);
        copy = TypeCodeFactoryCreateArrayTC(self, a->m_dimension, a->m_length, a->m_elementTc);
        break;
    }
    default:
        return NULL;
    }
    if (copy != NULL && tc->m_userObject != NULL && self->m_wapperFunc != NULL) {
        (void)self->m_wapperFunc(copy);
    }
    return copy;
}

QN_BOOLEAN TypeCodeFactoryDeleteTC(TypeCodeFactoryImpl* self, TypeCodeHeader* tc)
{
    if (self == NULL || tc == NULL) {
        return QN_FALSE;
    }
    if (isPrimitiveKind(tc->m_tcType)) {
        return QN_TRUE;
    }
    // A code of a kind without a record is none the factory made.
    if (!hasRecord(tc->m_tcType)) {
        return QN_FALSE;
    }
    unregisterTC(self, tc);
    if (tc->m_userObject != NULL) {
        if (self->m_deleteFunc != NULL) {
            self->m_deleteFunc(tc->m_userObject);
        }
        tc->m_userObject = NULL;
    }
    switch (tc->m_tcType) {
    case DDS_TK_STRUCT: {
        StructTypeCode* s = reinterpret_cast<StructTypeCode*>(tc);
        deleteStructMembers(self, s->m_members);
        QNDealloc(NULL, s->m_name);
        break;
    }
    case DDS_TK_VALUETYPE: {
        ValueTypeTypeCode* v = reinterpret_cast<ValueTypeTypeCode*>(tc);
        if (!TypeCodeFactoryDeleteTC(self, v->m_base)) {
            TC_LOG_ERROR("delete parent member typecode failed.\n");
        }
        deleteStructMembers(self, v->m_members);
        QNDealloc(NULL, v->m_name);
        break;
    }
    case DDS_TK_UNION: {
        UnionTypeCode* u = reinterpret_cast<UnionTypeCode*>(tc);
        if (!TypeCodeFactoryDeleteTC(self, u->m_switchTc)) {
            fputs("union delete switch TypeCode failed.\n", stdout);
        }
        UnionMemTypeCode* m = u->m_members;
        while (m != NULL) {
            UnionMemTypeCode* next = m->m_nextMember;
            if (!TypeCodeFactoryDeleteTC(self, m->m_tc)) {
                fputs("union delete member TypeCode failed.\n", stdout);
            }
            QNDealloc(NULL, m->m_labels);
            QNDealloc(NULL, m->m_name);
            QNDealloc(NULL, m);
            m = next;
        }
        QNDealloc(NULL, u->m_name);
        break;
    }
    case DDS_TK_ENUM: {
        EnumTypeCode* e = reinterpret_cast<EnumTypeCode*>(tc);
        EnumMemTypeCode* m = e->m_members;
        while (m != NULL) {
            EnumMemTypeCode* next = m->m_nextMember;
            QNDealloc(NULL, m->m_name);
            QNDealloc(NULL, m);
            m = next;
        }
        QNDealloc(NULL, e->m_name);
        break;
    }
    case DDS_TK_STRING:
        break;
    case DDS_TK_SEQUENCE:
        if (!TypeCodeFactoryDeleteTC(self, reinterpret_cast<SequenceTypeCode*>(tc)->m_elementTc)) {
            TC_LOG_ERROR("delete sequence element typecode failed.\n");
        }
        break;
    case DDS_TK_ARRAY: {
        ArrayTypeCode* a = reinterpret_cast<ArrayTypeCode*>(tc);
        if (!TypeCodeFactoryDeleteTC(self, a->m_elementTc)) {
            TC_LOG_ERROR("delete array element typecode failed.\n");
        }
        QNDealloc(NULL, a->m_length);
        break;
    }
    default:
        return QN_FALSE;
    }
    QNDealloc(NULL, tc);
    return QN_TRUE;
}

QN_INT32 TypeCodeAddMemberToStruct(TypeCodeHeader* self, QN_UINT32 index, QN_UINT32 memberId, const QN_INT8* name,
                                   const TypeCodeHeader* tc, QN_BOOLEAN isKey, QN_BOOLEAN isOption)
{
    return addStructLikeMember(self, DDS_TK_STRUCT, index, memberId, name, tc, isKey, isOption);
}

QN_INT32 TypeCodeAddMemberToValueType(TypeCodeHeader* self, QN_UINT32 index, QN_UINT32 memberId,
                                      const QN_INT8* name, const TypeCodeHeader* tc, QN_BOOLEAN isKey,
                                      QN_BOOLEAN isOption)
{
    return addStructLikeMember(self, DDS_TK_VALUETYPE, index, memberId, name, tc, isKey, isOption);
}

QN_INT32 TypeCodeAddMemberToUnion(TypeCodeHeader* self, QN_UINT32 index, const QN_INT8* name, QN_UINT32 labelCount,
                                  const QN_UINT32* labels, const TypeCodeHeader* tc)
{
    if (self == NULL || self->m_tcType != DDS_TK_UNION || name == NULL || labelCount == 0 || labels == NULL ||
        tc == NULL) {
        return -1;
    }
    UnionTypeCode* u = reinterpret_cast<UnionTypeCode*>(self);
    if (u->m_memCount >= static_cast<QN_UINT32>(INT32_MAX - 1)) {
        return -1;
    }
    UnionMemTypeCode* node = allocRecord<UnionMemTypeCode>();
    QN_INT8* nameCopy = node != NULL ? copyName(name) : NULL;
    QN_UINT32* labelCopy = nameCopy != NULL ? copyWords(labels, labelCount) : NULL;
    if (node == NULL || nameCopy == NULL || labelCopy == NULL) {
        QNDealloc(NULL, labelCopy);
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, node);
        return -1;
    }
    const QN_UINT32 id = index + 1;
    UnionMemTypeCode** at = &u->m_members;
    while (*at != NULL && (*at)->m_memberId < id) {
        at = &(*at)->m_nextMember;
    }
    if (*at != NULL && (*at)->m_memberId == id) {
        QNDealloc(NULL, labelCopy);
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, node);
        return -1;
    }
    node->m_tc = TypeCodeFactoryCloneTC(TypeCodeFactoryGetInstance(), tc);
    if (node->m_tc == NULL) {
        QNDealloc(NULL, labelCopy);
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, node);
        return -1;
    }
    node->m_length = 0;
    node->m_name = nameCopy;
    node->m_isOptional = QN_FALSE;
    node->m_memberId = id;
    node->m_labelCount = labelCount;
    node->m_labels = labelCopy;
    node->m_nextMember = *at;
    *at = node;
    ++u->m_memCount;
    return static_cast<QN_INT32>(u->m_memCount);
}

QN_INT32 TypeCodeAddMemberToEnum(TypeCodeHeader* self, QN_UINT32 index, const QN_INT8* name, QN_UINT32 value)
{
    if (self == NULL || self->m_tcType != DDS_TK_ENUM || name == NULL) {
        return -1;
    }
    EnumTypeCode* e = reinterpret_cast<EnumTypeCode*>(self);
    if (e->m_memCount == static_cast<QN_UINT32>(INT32_MAX)) {
        return -1;
    }
    EnumMemTypeCode* node = allocRecord<EnumMemTypeCode>();
    QN_INT8* nameCopy = node != NULL ? copyName(name) : NULL;
    if (node == NULL || nameCopy == NULL) {
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, node);
        return -1;
    }
    node->m_length = 0;
    node->m_name = nameCopy;
    node->m_value = value;
    QN_UINT32 passed = 0;
    EnumMemTypeCode** at = &e->m_members;
    while (*at != NULL && passed < index) {
        at = &(*at)->m_nextMember;
        ++passed;
    }
    node->m_nextMember = *at;
    *at = node;
    ++e->m_memCount;
    return static_cast<QN_INT32>(e->m_memCount);
}

// ---- Queries ----

TCTypeKind TypeCodeGetKind(const TypeCodeHeader* self)
{
    return self == NULL ? DDS_TK_NULL : self->m_tcType;
}

const QN_INT8* TypeCodeGetName(const TypeCodeHeader* self)
{
    if (self == NULL) {
        return NULL;
    }
    switch (self->m_tcType) {
    case DDS_TK_STRUCT:
        return reinterpret_cast<const StructTypeCode*>(self)->m_name;
    case DDS_TK_VALUETYPE:
        return reinterpret_cast<const ValueTypeTypeCode*>(self)->m_name;
    case DDS_TK_UNION:
        return reinterpret_cast<const UnionTypeCode*>(self)->m_name;
    case DDS_TK_ENUM:
        return reinterpret_cast<const EnumTypeCode*>(self)->m_name;
    default:
        break;
    }
    if (self->m_tcType < 0 || self->m_tcType > DDS_TK_ULONGLONG) {
        return NULL;
    }
    return s_primitiveName[self->m_tcType];
}

QN_INT32 TypeCodeGetMemberCount(const TypeCodeHeader* self)
{
    if (self == NULL) {
        return -1;
    }
    switch (self->m_tcType) {
    case DDS_TK_STRUCT:
        return static_cast<QN_INT32>(reinterpret_cast<const StructTypeCode*>(self)->m_memCount);
    case DDS_TK_VALUETYPE:
        return static_cast<QN_INT32>(reinterpret_cast<const ValueTypeTypeCode*>(self)->m_memCount);
    case DDS_TK_ENUM:
        return static_cast<QN_INT32>(reinterpret_cast<const EnumTypeCode*>(self)->m_memCount);
    case DDS_TK_UNION:
        return static_cast<QN_INT32>(reinterpret_cast<const UnionTypeCode*>(self)->m_memCount + 1);
    default:
        return -1;
    }
}

const QN_INT8* TypeCodeGetMemberName(const TypeCodeHeader* self, QN_UINT32 index)
{
    if (self == NULL) {
        return NULL;
    }
    const StructMemTypeCode* sm;
    QN_UINT32 count;
    if (structMembers(self, &sm, &count)) {
        if (index >= count) {
            return NULL;
        }
        const StructMemTypeCode* n = nodeAt(sm, index);
        return n != NULL ? n->m_name : NULL;
    }
    if (self->m_tcType == DDS_TK_ENUM) {
        const EnumTypeCode* e = reinterpret_cast<const EnumTypeCode*>(self);
        if (index >= e->m_memCount) {
            return NULL;
        }
        const EnumMemTypeCode* n = nodeAt(e->m_members, index);
        return n != NULL ? n->m_name : NULL;
    }
    if (self->m_tcType == DDS_TK_UNION) {
        const UnionTypeCode* u = reinterpret_cast<const UnionTypeCode*>(self);
        if (index == 0) {
            return "discriminator";
        }
        if (index > u->m_memCount) {
            return NULL;
        }
        const UnionMemTypeCode* n = nodeAt(u->m_members, index - 1);
        return n != NULL ? n->m_name : NULL;
    }
    return NULL;
}

QN_INT32 TypeCodeGetIndexByName(const TypeCodeHeader* self, const QN_INT8* name)
{
    if (self == NULL || name == NULL) {
        return -1;
    }
    const StructMemTypeCode* sm;
    QN_UINT32 count;
    QN_INT32 pos = 0;
    if (structMembers(self, &sm, &count)) {
        for (; sm != NULL && static_cast<QN_UINT32>(pos) < count; sm = sm->m_nextMember, ++pos) {
            if (sameName(sm->m_name, name)) {
                return pos;
            }
        }
        return -1;
    }
    if (self->m_tcType == DDS_TK_ENUM) {
        const EnumTypeCode* e = reinterpret_cast<const EnumTypeCode*>(self);
        for (const EnumMemTypeCode* m = e->m_members; m != NULL && static_cast<QN_UINT32>(pos) < e->m_memCount;
             m = m->m_nextMember, ++pos) {
            if (sameName(m->m_name, name)) {
                return pos;
            }
        }
        return -1;
    }
    if (self->m_tcType == DDS_TK_UNION) {
        if (strcmp(name, "discriminator") == 0) {
            return 0;
        }
        const UnionTypeCode* u = reinterpret_cast<const UnionTypeCode*>(self);
        for (const UnionMemTypeCode* m = u->m_members; m != NULL && static_cast<QN_UINT32>(pos) < u->m_memCount;
             m = m->m_nextMember, ++pos) {
            if (sameName(m->m_name, name)) {
                return pos + 1;
            }
        }
        return -1;
    }
    return -1;
}

TypeCodeHeader* TypeCodeGetMemberType(const TypeCodeHeader* self, QN_UINT32 index)
{
    if (self == NULL) {
        return NULL;
    }
    const StructMemTypeCode* sm;
    QN_UINT32 count;
    if (structMembers(self, &sm, &count)) {
        if (index >= count) {
            return NULL;
        }
        const StructMemTypeCode* n = nodeAt(sm, index);
        return n != NULL ? n->m_tc : NULL;
    }
    if (self->m_tcType == DDS_TK_ENUM) {
        return TypeCodeFactoryGetPrimitiveTC(TypeCodeFactoryGetInstance(), DDS_TK_INT);
    }
    if (self->m_tcType == DDS_TK_UNION) {
        const UnionTypeCode* u = reinterpret_cast<const UnionTypeCode*>(self);
        if (index == 0) {
            return u->m_switchTc;
        }
        if (index > u->m_memCount) {
            return NULL;
        }
        const UnionMemTypeCode* n = nodeAt(u->m_members, index - 1);
        return n != NULL ? n->m_tc : NULL;
    }
    return NULL;
}

TypeCodeHeader* TypeCodeGetBaseType(const TypeCodeHeader* self)
{
    if (self == NULL || self->m_tcType != DDS_TK_VALUETYPE) {
        return NULL;
    }
    return reinterpret_cast<const ValueTypeTypeCode*>(self)->m_base;
}

TypeCodeHeader* TypeCodeGetElementType(const TypeCodeHeader* self)
{
    if (self == NULL) {
        return NULL;
    }
    if (self->m_tcType == DDS_TK_SEQUENCE) {
        return reinterpret_cast<const SequenceTypeCode*>(self)->m_elementTc;
    }
    if (self->m_tcType == DDS_TK_ARRAY) {
        return reinterpret_cast<const ArrayTypeCode*>(self)->m_elementTc;
    }
    return NULL;
}

namespace {
const UnionMemTypeCode* unionMember(const TypeCodeHeader* self, QN_UINT32 index)
{
    if (self == NULL || self->m_tcType != DDS_TK_UNION) {
        return NULL;
    }
    const UnionTypeCode* u = reinterpret_cast<const UnionTypeCode*>(self);
    if (index >= u->m_memCount) {
        return NULL;
    }
    return nodeAt(u->m_members, index);
}
}  // namespace

QN_INT32 TypeCodeGetLabelCount(const TypeCodeHeader* self, QN_UINT32 index)
{
    const UnionMemTypeCode* m = unionMember(self, index);
    return m != NULL ? static_cast<QN_INT32>(m->m_labelCount) : -1;
}

QN_INT32 TypeCodeGetLabel(const TypeCodeHeader* self, QN_UINT32 memberIdx, QN_UINT32 labelIdx,
                          TypeCodeExceptionCode* expCode)
{
    setCode(expCode, TC_EC_ERROR);
    const UnionMemTypeCode* m = unionMember(self, memberIdx);
    if (m == NULL || labelIdx >= m->m_labelCount) {
        return -1;
    }
    setCode(expCode, TC_EC_OK);
    return static_cast<QN_INT32>(m->m_labels[labelIdx]);
}

QN_INT32 TypeCodeGetDefaultIndex(const TypeCodeHeader* self)
{
    if (self == NULL || self->m_tcType != DDS_TK_UNION) {
        return -1;
    }
    return static_cast<QN_INT32>(reinterpret_cast<const UnionTypeCode*>(self)->m_defaultIndex);
}

QN_INT32 TypeCodeGetEnumVal(const TypeCodeHeader* self, QN_UINT32 memberIdx, TypeCodeExceptionCode* expCode)
{
    setCode(expCode, TC_EC_ERROR);
    if (self == NULL || self->m_tcType != DDS_TK_ENUM) {
        return -1;
    }
    const EnumTypeCode* e = reinterpret_cast<const EnumTypeCode*>(self);
    if (memberIdx >= e->m_memCount) {
        return -1;
    }
    const EnumMemTypeCode* n = nodeAt(e->m_members, memberIdx);
    if (n == NULL) {
        return -1;
    }
    setCode(expCode, TC_EC_OK);
    return static_cast<QN_INT32>(n->m_value);
}

const QN_INT8* TypeCodeGetEnumString(const TypeCodeHeader* self, QN_UINT32 enumVal, TypeCodeExceptionCode* expCode)
{
    setCode(expCode, TC_EC_ERROR);
    if (self == NULL || self->m_tcType != DDS_TK_ENUM) {
        return NULL;
    }
    for (const EnumMemTypeCode* m = reinterpret_cast<const EnumTypeCode*>(self)->m_members; m != NULL;
         m = m->m_nextMember) {
        if (m->m_value == enumVal) {
            setCode(expCode, TC_EC_OK);
            return m->m_name;
        }
    }
    return NULL;
}

QN_BOOLEAN TypeCodeIsMemberKey(const TypeCodeHeader* self, QN_UINT32 index, TypeCodeExceptionCode* expCode)
{
    setCode(expCode, TC_EC_ERROR);
    const StructMemTypeCode* sm;
    QN_UINT32 count;
    if (self == NULL || !structMembers(self, &sm, &count) || index >= count) {
        return QN_FALSE;
    }
    const StructMemTypeCode* n = nodeAt(sm, index);
    if (n == NULL) {
        return QN_FALSE;
    }
    setCode(expCode, TC_EC_OK);
    return n->m_isKey ? QN_TRUE : QN_FALSE;
}

QN_INT32 TypeCodeGetArrayDimensionCount(const TypeCodeHeader* self)
{
    if (self == NULL || self->m_tcType != DDS_TK_ARRAY) {
        return -1;
    }
    return static_cast<QN_INT32>(reinterpret_cast<const ArrayTypeCode*>(self)->m_dimension);
}

QN_INT32 TypeCodeGetArrayDimension(const TypeCodeHeader* self, QN_UINT32 index)
{
    if (self == NULL || self->m_tcType != DDS_TK_ARRAY) {
        return -1;
    }
    const ArrayTypeCode* a = reinterpret_cast<const ArrayTypeCode*>(self);
    if (index >= a->m_dimension) {
        return -1;
    }
    return static_cast<QN_INT32>(a->m_length[index]);
}

QN_INT32 TypeCodeGetArrayElementCount(const TypeCodeHeader* self)
{
    // Wrapping product in 32 bits, as the signed arithmetic would give.
    QN_UINT32 product = 1;
    const QN_INT32 dims = TypeCodeGetArrayDimensionCount(self);
    for (QN_INT32 i = 0; i < dims; ++i) {
        const QN_INT32 d = TypeCodeGetArrayDimension(self, static_cast<QN_UINT32>(i));
        if (d < 0) {
            return -1;
        }
        product *= static_cast<QN_UINT32>(d);
    }
    return static_cast<QN_INT32>(product);
}

QN_INT32 TypeCodeGetMaxLength(const TypeCodeHeader* self)
{
    if (self == NULL) {
        return -1;
    }
    if (self->m_tcType == DDS_TK_STRING) {
        return static_cast<QN_INT32>(reinterpret_cast<const StringTypeCode*>(self)->m_maxlen);
    }
    if (self->m_tcType == DDS_TK_SEQUENCE) {
        return static_cast<QN_INT32>(reinterpret_cast<const SequenceTypeCode*>(self)->m_maxlen);
    }
    return -1;
}

QN_BOOLEAN TypeCodeHasKey(const TypeCodeHeader* self)
{
    if (self == NULL) {
        return QN_FALSE;
    }
    const StructMemTypeCode* sm;
    QN_UINT32 count;
    if (!structMembers(self, &sm, &count)) {
        return QN_FALSE;
    }
    if (self->m_tcType == DDS_TK_VALUETYPE &&
        TypeCodeHasKey(reinterpret_cast<const ValueTypeTypeCode*>(self)->m_base)) {
        return QN_TRUE;
    }
    for (; sm != NULL; sm = sm->m_nextMember) {
        if (sm->m_isKey) {
            return QN_TRUE;
        }
    }
    return QN_FALSE;
}

QN_BOOLEAN TypeCodeCompare(const TypeCodeHeader* a, const TypeCodeHeader* b)
{
    if (a == NULL || b == NULL || a->m_tcType != b->m_tcType || a->m_tcType == DDS_TK_NULL) {
        return QN_FALSE;
    }
    if (isPrimitiveKind(a->m_tcType)) {
        return QN_TRUE;
    }
    bool same = false;
    switch (a->m_tcType) {
    case DDS_TK_VALUETYPE: {
        const ValueTypeTypeCode* x = reinterpret_cast<const ValueTypeTypeCode*>(a);
        const ValueTypeTypeCode* y = reinterpret_cast<const ValueTypeTypeCode*>(b);
        same = TypeCodeCompare(x->m_base, y->m_base) && x->m_modifier == y->m_modifier &&
               a->m_tclen == b->m_tclen && sameName(x->m_name, y->m_name) && x->m_memCount == y->m_memCount &&
               compareStructMembers(x->m_members, y->m_members);
        break;
    }
    case DDS_TK_STRUCT: {
        const StructTypeCode* x = reinterpret_cast<const StructTypeCode*>(a);
        const StructTypeCode* y = reinterpret_cast<const StructTypeCode*>(b);
        same = a->m_tclen == b->m_tclen && sameName(x->m_name, y->m_name) && x->m_memCount == y->m_memCount &&
               compareStructMembers(x->m_members, y->m_members);
        break;
    }
    case DDS_TK_UNION: {
        const UnionTypeCode* x = reinterpret_cast<const UnionTypeCode*>(a);
        const UnionTypeCode* y = reinterpret_cast<const UnionTypeCode*>(b);
        same = a->m_tclen == b->m_tclen && sameName(x->m_name, y->m_name) &&
               x->m_defaultIndex == y->m_defaultIndex && TypeCodeCompare(x->m_switchTc, y->m_switchTc) &&
               x->m_memCount == y->m_memCount;
        const UnionMemTypeCode* m = x->m_members;
        const UnionMemTypeCode* n = y->m_members;
        for (; same && m != NULL && n != NULL; m = m->m_nextMember, n = n->m_nextMember) {
            same = m->m_length == n->m_length && sameName(m->m_name, n->m_name) &&
                   m->m_labelCount == n->m_labelCount &&
                   memcmp(m->m_labels, n->m_labels, static_cast<size_t>(m->m_labelCount) * sizeof(QN_UINT32)) == 0 &&
                   TypeCodeCompare(m->m_tc, n->m_tc);
        }
        same = same && m == NULL && n == NULL;
        break;
    }
    case DDS_TK_ENUM: {
        const EnumTypeCode* x = reinterpret_cast<const EnumTypeCode*>(a);
        const EnumTypeCode* y = reinterpret_cast<const EnumTypeCode*>(b);
        same = a->m_tclen == b->m_tclen && sameName(x->m_name, y->m_name) && x->m_memCount == y->m_memCount;
        const EnumMemTypeCode* m = x->m_members;
        const EnumMemTypeCode* n = y->m_members;
        for (; same && m != NULL && n != NULL; m = m->m_nextMember, n = n->m_nextMember) {
            same = m->m_length == n->m_length && sameName(m->m_name, n->m_name) && m->m_value == n->m_value;
        }
        same = same && m == NULL && n == NULL;
        break;
    }
    case DDS_TK_STRING:
        same = a->m_tclen == b->m_tclen && reinterpret_cast<const StringTypeCode*>(a)->m_maxlen ==
                                               reinterpret_cast<const StringTypeCode*>(b)->m_maxlen;
        break;
    case DDS_TK_SEQUENCE: {
        const SequenceTypeCode* x = reinterpret_cast<const SequenceTypeCode*>(a);
        const SequenceTypeCode* y = reinterpret_cast<const SequenceTypeCode*>(b);
        same = a->m_tclen == b->m_tclen && x->m_maxlen == y->m_maxlen && TypeCodeCompare(x->m_elementTc, y->m_elementTc);
        break;
    }
    case DDS_TK_ARRAY: {
        const ArrayTypeCode* x = reinterpret_cast<const ArrayTypeCode*>(a);
        const ArrayTypeCode* y = reinterpret_cast<const ArrayTypeCode*>(b);
        same = a->m_tclen == b->m_tclen && x->m_dimension == y->m_dimension &&
               memcmp(x->m_length, y->m_length, static_cast<size_t>(x->m_dimension) * sizeof(QN_UINT32)) == 0 &&
               TypeCodeCompare(x->m_elementTc, y->m_elementTc);
        break;
    }
    default:
        same = false;
        break;
    }
    return same ? QN_TRUE : QN_FALSE;
}
