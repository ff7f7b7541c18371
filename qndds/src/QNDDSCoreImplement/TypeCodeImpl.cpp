// Type codes: the factory, creation, deep copy, deletion, members and queries.
#include "TypeCodeImpl.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <new>
#include <type_traits>

#include "QNEndian.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "TypeSerializer.h"

// Builds, copies, compares, prints and serialises trees of type descriptions. One global factory
// hands out shared headers for primitive kinds and a registered heap record for other kinds; a
// record owns the codes nested in it, so deleting the outer code releases the whole tree. A named
// type is created empty and then gets its members, whose types are cloned through the global
// factory. The wire writer tracks a running offset that decides the padding and fills in 16-bit
// lengths afterwards, and the size calculation and the reader have to follow the same layout step
// by step.
TypeCodeFactoryImpl* g_typeCodeFactoryImpl = NULL;

namespace {

const char* const kUnit = "qndds/src/QNDDSCoreImplement/TypeCodeImpl";

// The log lock is held around the one call, and the do-while form lets the macro stand as a single
// statement, also in front of an else.
#define TC_LOG_ERROR(...)                                                                          \
    do {                                                                                           \
        QNLogAquireLock();                                                                         \
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, kUnit, __FUNCTION__, __LINE__, __VA_ARGS__);   \
        QNLogReleaseLock();                                                                        \
    } while (0)

// Slot order of the shared primitive headers: TypeCodeFactoryGetInstance gives slot i the kind
// found at position i here, and bufferedIndex must map that kind back to i. Changing one table
// alone makes TypeCodeFactoryGetPrimitiveTC hand out a header of another kind.
const TCTypeKind bufferedKind[TYPECODE_PRIMITIVE_NUM] = {
    DDS_TK_CHAR, DDS_TK_UCHAR, DDS_TK_BOOLEAN,  DDS_TK_SHORT,     DDS_TK_USHORT, DDS_TK_INT,
    DDS_TK_UINT, DDS_TK_LONGLONG, DDS_TK_ULONGLONG, DDS_TK_FLOAT, DDS_TK_DOUBLE};

// Indexed by kind value, with -1 for a kind that has no shared header. The table has to reach up
// to DDS_TK_ULONGLONG, because that is the upper limit
// TypeCodeFactoryImplTypeCodeKindToBufferIndex lets through.
const QN_INT32 bufferedIndex[19] = {-1, 3,  5,  4,  6,  9,  10, 2,  0, 1,
                                    -1, -1, -1, -1, -1, -1, -1, 7, 8};

// Names that TypeCodeGetName returns for kinds without a name of their own. They are not the IDL
// keywords of primaryName: DDS_TK_INT is "Int32" here and "long" there.
const char* const s_primitiveName[19] = {
    "null",   "short",  "Int32",  "ushort", "uint",     "float",   "double", "bool",     "Char8",    "uchar8",
    NULL,     NULL,     NULL,     "string", "sequence", "array",   NULL,     "longlong", "ulonglong"};

// Serves two purposes: as an index it lies past the end of a list and so appends, and as a member
// id it asks addStructLikeMember to use the position as the id.
const QN_UINT32 kAppend = 0xFFFFFFFFu;

// Serialises the first creation (and a finalisation) of the factory.
std::recursive_mutex& factoryCreationMutex()
{
    // A function-local static is constructed on first use, and C++ makes that construction
    // thread-safe, so the mutex is ready even when the factory is first asked for during static
    // initialisation elsewhere.
    static std::recursive_mutex m;
    return m;
}

TypeCodeFactoryImpl* loadFactory()
{
    // Pairs with the release store in TypeCodeFactoryGetInstance: a thread that sees the pointer
    // also sees the primitive headers, the registry and the lock that were set up before it was
    // stored.
    return __atomic_load_n(&g_typeCodeFactoryImpl, __ATOMIC_ACQUIRE);
}

// Copies the name with its terminating NUL into a block the caller owns. The name must not be
// null, as its length is taken at once. Null comes back when memory runs out or the size does not
// fit in 32 bits.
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
    // The product is formed in 64 bits so that it cannot wrap: 0x40000000 words need 0x100000000
    // bytes and are refused, where 32-bit arithmetic would give 0. A count of zero is refused too,
    // so callers see an empty list as a failure.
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

// Gives raw memory of the record's size. No constructor runs, so the caller has to set the fields
// before they are read, and a member that needs construction takes a placement new, as the
// factory's registry does.
template <class R>
R* allocRecord()
{
    return static_cast<R*>(QNMalloc(NULL, static_cast<unsigned>(sizeof(R))));
}

// Puts a header into its starting state. The length stays 0 for a code built or cloned in memory;
// TypeCodeDeserializeEx later stores the body length it read from the wire.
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
    // The name is copied only if the record could be had, so this one branch cleans up after
    // either failure.
    if (tc == NULL || nameCopy == NULL) {
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, tc);
        return NULL;
    }
    fillHeader(&tc->m_header, kind);
    tc->m_name = nameCopy;
    tc->m_memCount = 0;
    tc->m_members = NULL;
    // Fields that belong to one record type, such as extensibility, base or switch type, are still
    // unset here. The create method has to fill them before it registers the code.
    return tc;
}

// Appends to the registry; false (nothing registered) when it cannot grow.
bool registerTC(TypeCodeFactoryImpl* self, TypeCodeHeader* tc)
{
    QNThreadMutexAcquire(&self->m_lock);
    const QN_UINT32 before = self->m_typecodes.size();
    self->m_typecodes.push_back(tc);
    // Success is judged by the size having grown by one. The comparison means something only
    // because the lock is held from the first size reading to the second.
    const bool ok = self->m_typecodes.size() == before + 1;
    QNThreadMutexRelease(&self->m_lock);
    return ok;
}

// Takes the code out of the registry without freeing it. The search is linear and stops right
// after the erase, since the iterator must not be used further; a code that is not registered
// changes nothing.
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

// Tells which kinds have a heap record of their own, which are the ones TypeCodeFactoryDeleteTC
// may take apart and free. A new record kind has to be added here, in the delete and clone
// switches and in forEachOwned.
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

// Relies on the enumeration keeping the kinds from DDS_TK_SHORT to DDS_TK_UCHAR in one unbroken
// run; the two 64-bit integer kinds lie outside that run and are tested by themselves.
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
        // finishCreation has already freed the record and its name at this point, so the child is
        // the last thing left to release. It was registered by its own creation and therefore goes
        // through the full delete.
        TypeCodeFactoryDeleteTC(self, child);
    }
    return done;
}

// Releases the nodes of a struct or value-type member list.
void deleteStructMembers(TypeCodeFactoryImpl* self, StructMemTypeCode* m)
{
    while (m != NULL) {
        // The link is read before the node is freed. A type that cannot be deleted is logged, and
        // the node and its name are still released, so the walk reaches the end of the list.
        StructMemTypeCode* next = m->m_nextMember;
        if (!TypeCodeFactoryDeleteTC(self, m->m_tc)) {
            TC_LOG_ERROR("struct delete member typecode failed.\n");
        }
        QNDealloc(NULL, m->m_name);
        QNDealloc(NULL, m);
        m = next;
    }
}

// Inserts a member before position index and returns the new member count, or -1 with the list
// unchanged. With three members, index 1 puts the node second, and an index of 3 or more appends
// it and returns 4. The name and the type are copied, so the caller keeps its own.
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
    // The count is returned as a signed 32-bit value in which negative means failure, so it must
    // not grow past INT32_MAX.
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
    // No factory is passed in, so the global one makes the copy. A primitive type comes back as
    // the shared header itself. The clone is made before the node is linked, so a failure needs no
    // unlinking.
    node->m_tc = TypeCodeFactoryCloneTC(TypeCodeFactoryGetInstance(), tc);
    if (node->m_tc == NULL) {
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, node);
        return -1;
    }
    QN_UINT32 passed = 0;
    // The pointer walks over the links rather than the nodes, so inserting at the head, in the
    // middle or at the end is the same pair of assignments.
    StructMemTypeCode** at = head;
    while (*at != NULL && passed < index) {
        at = &(*at)->m_nextMember;
        ++passed;
    }
    // An id given by the caller is kept as it is. Otherwise the id is the position reached: 3 when
    // appending to three members. Ids of members behind the insertion point are not renumbered.
    if (memberId == kAppend) {
        node->m_memberId = passed;
    }
    node->m_nextMember = *at;
    *at = node;
    ++*count;
    return static_cast<QN_INT32>(*count);
}

// Rebuilds a struct or value type through the public create call and then adds the members in list
// order. Creating a value type already clones its base, so only the type's own members are copied
// here.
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
        // Passing kAppend as the id numbers the copies from 0 by position, whatever ids the source
        // members have. Each call walks the new list from its head, so the cost grows with the
        // square of the member count.
        if (addStructLikeMember(copy, tc->m_tcType, kAppend, kAppend, m->m_name, m->m_tc, m->m_isKey,
                                m->m_isOptional) < 0) {
            // Deleting the half-built copy also unregisters it and releases the members added so
            // far.
            TypeCodeFactoryDeleteTC(self, copy);
            return NULL;
        }
    }
    return copy;
}

// Deep copy by way of the create and add calls, so the switch type, labels and member types of the
// copy are its own. A member that fails to copy takes the whole copy with it.
TypeCodeHeader* cloneUnion(TypeCodeFactoryImpl* self, const UnionTypeCode* u)
{
    TypeCodeHeader* copy = TypeCodeFactoryCreateUnionTC(self, u->m_name, u->m_switchTc, u->m_defaultIndex);
    if (copy == NULL) {
        return NULL;
    }
    for (const UnionMemTypeCode* m = u->m_members; m != NULL; m = m->m_nextMember) {
        // TypeCodeAddMemberToUnion adds one to the index to form the id, so one is taken off here
        // to keep ids the same: id 3 goes in as index 2 and comes out as id 3.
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
    // Appending in list order keeps the positions of the enumerators, which TypeCodeGetEnumVal and
    // TypeCodeCompare depend on.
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
    // Goes one level deep and does not descend into the codes it reports. Shared primitive headers
    // are reported as well, which does no harm in releaseRegistered because they are not in the
    // registry.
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
            // Looks for an owner among the other registered codes. A nested code must not be
            // deleted before its owner, which would be left pointing at freed memory and would
            // free it again. For a struct with one string member the registry holds both; the
            // string is owned, so the struct is picked, and its deletion removes both entries.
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
        // The lock is given up before the deletion, because TypeCodeFactoryDeleteTC takes it again
        // for the code and for its nested codes.
        QNThreadMutexRelease(&self->m_lock);
        if (top == NULL) {
            break;
        }
        // The size taken here is how the loop checks its progress: a pass that leaves the registry
        // no smaller would otherwise pick the same code again for ever.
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

// Walks index links from the head and returns null when the list is shorter than that. It suits
// any node type linked through m_nextMember.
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
    // The two outputs are set only when true is returned, so callers must not read them after a
    // false. For a value type they cover its own members without those of the base.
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

// The exception code is an optional output; callers may pass null when the return value is enough
// for them.
void setCode(TypeCodeExceptionCode* expCode, TypeCodeExceptionCode value)
{
    if (expCode != NULL) {
        *expCode = value;
    }
}

// Two missing names count as equal, while a missing name and an empty one do not.
bool sameName(const QN_INT8* a, const QN_INT8* b)
{
    if (a == NULL || b == NULL) {
        return a == b;
    }
    return strcmp(a, b) == 0;
}

// Compares pairwise in list order, so the same members in another order do not match. Key flag,
// stored length, name and type count; the member id and the optional flag do not. Both lists must
// end together.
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

// Maps a kind to its slot among the shared headers. The range test comes first because the table
// is indexed by the kind itself; kinds inside the range that are not primitive still give -1 from
// the table.
QN_INT32 TypeCodeFactoryImplTypeCodeKindToBufferIndex(TCTypeKind kind)
{
    if (kind < 0 || kind > DDS_TK_ULONGLONG) {
        return -1;
    }
    return bufferedIndex[kind];
}

// The reverse of the mapping above, with DDS_TK_UNKNOWN for a slot past the last primitive.
TCTypeKind TypeCodeFactoryImplBufferIndexToTypeCodeKind(QN_UINT32 index)
{
    return index < TYPECODE_PRIMITIVE_NUM ? bufferedKind[index] : DDS_TK_UNKNOWN;
}

// Returns the single factory, building it on first use. Later calls need one atomic load and no
// lock. Null means that memory or the lock could not be had; nothing has been published then, so a
// later call tries again.
TypeCodeFactoryImpl* TypeCodeFactoryGetInstance(void)
{
    TypeCodeFactoryImpl* f = loadFactory();
    if (f != NULL) {
        return f;
    }
    std::lock_guard<std::recursive_mutex> guard(factoryCreationMutex());
    // Checked again under the mutex, since another thread may have built the factory between the
    // first load and the lock; without this a second factory would replace it.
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
    // The shared headers live in one array, so a single header can never be freed by itself.
    // TypeCodeFactoryDeleteTC therefore treats primitive codes as done without touching them.
    f->m_primitiveTC =
        static_cast<TypeCodeHeader*>(QNMalloc(NULL, static_cast<unsigned>(sizeof(TypeCodeHeader) * TYPECODE_PRIMITIVE_NUM)));
    if (f->m_primitiveTC == NULL) {
        QNDealloc(NULL, f);
        return NULL;
    }
    for (QN_UINT32 i = 0; i < TYPECODE_PRIMITIVE_NUM; ++i) {
        fillHeader(&f->m_primitiveTC[i], bufferedKind[i]);
    }
    // The factory record is raw memory, so its registry has to be constructed in place before use,
    // and its destructor called by hand before the record is freed.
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
    // The pointer is stored last, once the headers, registry and lock are complete, because other
    // threads use the factory as soon as they see it.
    __atomic_store_n(&g_typeCodeFactoryImpl, f, __ATOMIC_RELEASE);
    return f;
}

// Tears the factory down and reports success, also when there is none. No code obtained from it
// may be used afterwards, and that includes the shared primitive headers, whose array is freed
// here. The next TypeCodeFactoryGetInstance builds a new factory.
QN_BOOLEAN TypeCodeFactoryFinalize(void)
{
    std::lock_guard<std::recursive_mutex> guard(factoryCreationMutex());
    TypeCodeFactoryImpl* f = loadFactory();
    if (f == NULL) {
        return QN_TRUE;
    }
    if (f->m_deleteFunc != NULL && f->m_userObject != NULL) {
        releaseRegistered(f);
        // TypeCodeFactoryDeleteTC leaves primitive codes alone, so user objects attached to the
        // shared headers need this separate pass.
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

// Hands out a pointer to the shared header, the same one for each request of a kind. The caller
// does not own it. Null means no factory or a kind that is not primitive.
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

// The code must not be null; unlike the queries further down, this reads the kind without a test.
QN_BOOLEAN TypeCodeImplIsPrimitive(const TypeCodeHeader* tc)
{
    return isPrimitiveKind(tc->m_tcType) ? QN_TRUE : QN_FALSE;
}

// Creates a struct without members and registers it. Members come later through
// TypeCodeAddMemberToStruct. Null means a missing argument or no memory, and nothing is kept in
// that case.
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

// The base must be a struct or a value type, because inherited keys and the printed text are found
// by reading it as one of those two. It is cloned, so the caller still owns the code passed in.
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
    // The clone may be null at this point; finishCreationWithChild tests for that and frees the
    // record and its name.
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

// Creates a union without members. The switch type is cloned, and the default index is stored as
// given without being checked against members, which do not exist yet.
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

// The bound is stored as given, with no value refused here. A string code has neither name nor
// nested type, so the record is the only block to release.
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

// A sequence owns a clone of the element type, and the caller keeps the code it passed. The
// maximum length is stored without a check.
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

// Creates an array with its own copy of the dimension list and of the element type. At least one
// dimension is required, while the dimension values themselves are taken as they come.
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
        // The clean-up is spelled out here because an array has a third block, the dimension list,
        // which finishCreationWithChild does not know about.
        TypeCodeFactoryDeleteTC(self, elem);
        QNDealloc(NULL, dims);
        QNDealloc(NULL, arr);
        return NULL;
    }
    return &arr->m_header;
}

// Makes a deep copy, registered like any created code and owned by the caller. Nested codes are
// cloned by the create and add calls, which come back here one level down. The stored wire length
// is not carried over, so copies start with 0.
TypeCodeHeader* TypeCodeFactoryCloneTC(TypeCodeFactoryImpl* self, const TypeCodeHeader* tc)
{
    if (self == NULL || tc == NULL) {
        return NULL;
    }
    // Primitive codes are shared, so the copy is the same pointer. Code that compares a clone with
    // its source by address has to allow for this.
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
    // Only a source with a user object has its copy passed to the wrapper function. Nested codes
    // get the same treatment, since they are cloned through this method too.
    if (copy != NULL && tc->m_userObject != NULL && self->m_wapperFunc != NULL) {
        (void)self->m_wapperFunc(copy);
    }
    return copy;
}

// Deletes a code with all it owns. The caller must own it: codes returned by
// TypeCodeGetMemberType, TypeCodeGetBaseType or TypeCodeGetElementType belong to their parent, and
// deleting one of them leaves the parent with a dead pointer. Deleting a nested code is part of
// deleting its owner.
QN_BOOLEAN TypeCodeFactoryDeleteTC(TypeCodeFactoryImpl* self, TypeCodeHeader* tc)
{
    if (self == NULL || tc == NULL) {
        return QN_FALSE;
    }
    // Success without any work, so that owners can delete their nested types without first asking
    // whether they are shared headers.
    if (isPrimitiveKind(tc->m_tcType)) {
        return QN_TRUE;
    }
    // A code of a kind without a record is none the factory made.
    if (!hasRecord(tc->m_tcType)) {
        return QN_FALSE;
    }
    // The code leaves the registry before any part of it is freed, because releaseRegistered reads
    // the nested pointers of the codes it finds there.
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
        // A failed base deletion is logged and the rest goes on, so the members, the name and the
        // record are still released.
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
            // Read first, since the node is freed at the end of the pass. The label list and the
            // name are blocks of their own and go before the node.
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
    // The record itself goes last, because the cases above still read its fields.
    QNDealloc(NULL, tc);
    return QN_TRUE;
}

// Refuses a value type although both keep the same kind of member list: the kind passed on has to
// match the code exactly.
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

// Adds a member under the id index + 1 and keeps the list sorted by id. With ids 1 and 5 present,
// index 2 gives id 3 and lands between them. The index is thus no list position, unlike in the
// queries. At least one label is required. Returns the new member count, or -1 with the union
// unchanged.
QN_INT32 TypeCodeAddMemberToUnion(TypeCodeHeader* self, QN_UINT32 index, const QN_INT8* name, QN_UINT32 labelCount,
                                  const QN_UINT32* labels, const TypeCodeHeader* tc)
{
    if (self == NULL || self->m_tcType != DDS_TK_UNION || name == NULL || labelCount == 0 || labels == NULL ||
        tc == NULL) {
        return -1;
    }
    UnionTypeCode* u = reinterpret_cast<UnionTypeCode*>(self);
    // One tighter than for the other kinds, because TypeCodeGetMemberCount adds one for the
    // discriminator and that sum must still fit a signed 32-bit result.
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
    // Ids are unique within a union, so a second member under the same index is refused. As the
    // test comes before the type is cloned, only the three plain blocks have to be given back.
    if (*at != NULL && (*at)->m_memberId == id) {
        QNDealloc(NULL, labelCopy);
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, node);
        return -1;
    }
    // The last step that can fail; after it the node is filled and linked, so a half-made member
    // is not seen in the list.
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

// Inserts an enumerator before position index, or at the end when the index is past it, and
// returns the new count or -1. Neither names nor values are checked for repeats.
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
    // A missing code reads as DDS_TK_NULL, so callers can switch on the result without a null test
    // of their own.
    return self == NULL ? DDS_TK_NULL : self->m_tcType;
}

// The result belongs to the code or is a constant, so it must not be freed, and the name of a
// struct, value type, union or enum lasts only as long as its code.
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
    // Guards the table access below. Kinds beyond DDS_TK_ULONGLONG have no entry, and some entries
    // inside the range are null as well.
    if (self->m_tcType < 0 || self->m_tcType > DDS_TK_ULONGLONG) {
        return NULL;
    }
    return s_primitiveName[self->m_tcType];
}

// Counts a value type's own members without the inherited ones. Kinds without members give -1,
// which sets them apart from an empty struct with 0.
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
        // The discriminator counts as member 0, so a union with three members reports 4, in line
        // with the indexes of TypeCodeGetMemberName and TypeCodeGetMemberType.
        return static_cast<QN_INT32>(reinterpret_cast<const UnionTypeCode*>(self)->m_memCount + 1);
    default:
        return -1;
    }
}

// Looks a member up by its list position. Null is returned for an index out of range and for kinds
// without members.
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
        // Index 0 is the discriminator, so the members run from 1 to the member count inclusive,
        // and index k reads list node k - 1.
        if (index > u->m_memCount) {
            return NULL;
        }
        const UnionMemTypeCode* n = nodeAt(u->m_members, index - 1);
        return n != NULL ? n->m_name : NULL;
    }
    return NULL;
}

// The reverse of TypeCodeGetMemberName: the position returned can be passed back to it. The first
// member of that name wins, and -1 means that no member has it.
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
        // Tested before the list, so the discriminator wins over a member that has the same name.
        if (strcmp(name, "discriminator") == 0) {
            return 0;
        }
        const UnionTypeCode* u = reinterpret_cast<const UnionTypeCode*>(self);
        for (const UnionMemTypeCode* m = u->m_members; m != NULL && static_cast<QN_UINT32>(pos) < u->m_memCount;
             m = m->m_nextMember, ++pos) {
            if (sameName(m->m_name, name)) {
                // Shifted by one to make room for the discriminator: the first member in the list
                // is index 1.
                return pos + 1;
            }
        }
        return -1;
    }
    return -1;
}

// The returned code still belongs to self, or is a shared header; clone it to keep it longer than
// self.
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
        // Enumerators share the plain integer type, so the index is not looked at, not even for
        // its range.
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

// Goes down one level only: for a sequence of arrays this is the array code, to be asked again for
// its own element.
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
// Finds a union member by plain list position, without a slot for the discriminator. The label
// queries built on it are therefore one lower than TypeCodeGetMemberName: labels of index 0 belong
// to the member that has name index 1.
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

// A label stored as 0xFFFFFFFF is returned as -1, the same as a failure, so the exception code is
// what tells them apart. It is set to error first, which lets the early return report failure
// without further work.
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

// The stored index comes back unchanged for a union. A stored 0xFFFFFFFF reads as -1, which is
// also the answer for other kinds.
QN_INT32 TypeCodeGetDefaultIndex(const TypeCodeHeader* self)
{
    if (self == NULL || self->m_tcType != DDS_TK_UNION) {
        return -1;
    }
    return static_cast<QN_INT32>(reinterpret_cast<const UnionTypeCode*>(self)->m_defaultIndex);
}

// Looks up by position, not by value. An enumerator may have the value -1, so a caller that must
// tell it from a failure needs the exception code.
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

// Searches by value from the head of the list, so of several enumerators with one value the first
// is named. The name still belongs to the code.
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

// False stands both for a member that is no key and for a bad index or kind; the exception code
// separates the two. Only a value type's own members can be reached by the index.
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

// A dimension of 0x80000000 or more turns negative in the cast, so the result is to be read as a
// size only when it is not below zero.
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
    // For a null or non-array code this is -1, the loop does not run and the result is 1. For
    // dimensions {2, 3, 4} the product goes 2, 6, 24.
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

// Returns the bound of a string or sequence. A bound above INT32_MAX turns negative in the cast;
// -1 is also the answer for other kinds.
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

// True when the type or one of its bases has a key member. Member types are not searched, so a key
// inside a nested struct counts only if the member holding that struct is itself marked.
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
    // Calls itself on the base, and with it up the whole chain of bases; a base that is a struct
    // ends the climb.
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

// Compares two codes by content, down through nested types. Null equals nothing, not even another
// null, and neither does DDS_TK_NULL. Primitive codes match by kind alone. Extensibility and an
// enum's bit bound take no part, while the stored wire length does for the other kinds.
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
        // The base is compared first and with the full depth, so value types with equal own
        // members still differ when their bases do.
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
            // The label counts are compared before the label bytes, because memcmp takes its
            // length from the first member and would read past a shorter second list.
            same = m->m_length == n->m_length && sameName(m->m_name, n->m_name) &&
                   m->m_labelCount == n->m_labelCount &&
                   memcmp(m->m_labels, n->m_labels, static_cast<size_t>(m->m_labelCount) * sizeof(QN_UINT32)) == 0 &&
                   TypeCodeCompare(m->m_tc, n->m_tc);
        }
        // A list that ended early leaves the other pointer set, so unequal lengths are caught even
        // where the counters agree.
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
        // As with labels, the number of dimensions has to agree before the two lists are compared
        // as bytes.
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

/* ------------------------------------------------------------------ IDL text */

namespace {

// Size of the buffers that hold one type name or one set of dimensions. Longer text is reported as
// a failure and not printed cut off.
const QN_UINT32 kNameScratch = 256;

// The IDL spelling of the primitive kinds, used for member declarations. Null tells typeNameInto
// that the kind has no fixed word.
const char* primaryName(TCTypeKind kind)
{
    switch (kind) {
    case DDS_TK_SHORT:
        return "short";
    case DDS_TK_INT:
        return "long";
    case DDS_TK_USHORT:
        return "unsigned short";
    case DDS_TK_UINT:
        return "unsigned int";
    case DDS_TK_FLOAT:
        return "float";
    case DDS_TK_DOUBLE:
        return "double";
    case DDS_TK_BOOLEAN:
        return "bool";
    case DDS_TK_CHAR:
        return "char";
    case DDS_TK_UCHAR:
        return "unsigned char";
    case DDS_TK_LONGLONG:
        return "long long";
    case DDS_TK_ULONGLONG:
        return "unsigned long long";
    default:
        return NULL;
    }
}

// The member-declaration name of a type into out; false when the kind has
// none or the name does not fit.
bool typeNameInto(const TypeCodeHeader* tc, char* out, size_t cap, QN_UINT32 depth)
{
    // The depth limit bounds the recursion, which puts a 256-byte buffer on the stack for each
    // level of sequence.
    if (tc == NULL || depth > 64) {
        return false;
    }
    const char* fixed = primaryName(tc->m_tcType);
    int n;
    switch (tc->m_tcType) {
    case DDS_TK_STRUCT:
    case DDS_TK_UNION:
    case DDS_TK_ENUM:
    case DDS_TK_VALUETYPE:
        fixed = TypeCodeGetName(tc);
        break;
    case DDS_TK_STRING:
        n = snprintf(out, cap, "string<%d>", static_cast<int>(reinterpret_cast<const StringTypeCode*>(tc)->m_maxlen));
        // snprintf returns the length it wanted to write without the NUL, so a result equal to the
        // capacity already means that the text was cut.
        return n >= 0 && static_cast<size_t>(n) < cap;
    case DDS_TK_SEQUENCE: {
        const SequenceTypeCode* s = reinterpret_cast<const SequenceTypeCode*>(tc);
        // The element's name needs a buffer of its own, since snprintf must not read an argument
        // from the buffer it writes. A sequence of at most 10 strings bounded to 32 becomes
        // "sequence<string<32>, 10>".
        char element[kNameScratch];
        if (!typeNameInto(s->m_elementTc, element, sizeof(element), depth + 1)) {
            return false;
        }
        n = snprintf(out, cap, "sequence<%s, %d>", element, static_cast<int>(s->m_maxlen));
        return n >= 0 && static_cast<size_t>(n) < cap;
    }
    case DDS_TK_ARRAY:
        // An array gives the name of its element, because IDL puts the dimensions after the member
        // name; TypeCodeImplPrintArrayDime supplies those.
        return typeNameInto(reinterpret_cast<const ArrayTypeCode*>(tc)->m_elementTc, out, cap, depth + 1);
    default:
        break;
    }
    if (fixed == NULL) {
        return false;
    }
    n = snprintf(out, cap, "%s", fixed);
    return n >= 0 && static_cast<size_t>(n) < cap;
}

// Text length of the buffer's content (an empty buffer holds nothing yet).
size_t textLength(const QN_INT8* buffer)
{
    return buffer != NULL ? strlen(buffer) : 0;
}

// Shorthand for PutIDLString. When arg is given, the format must contain "%s" exactly once and no
// other conversion, as the needed space is worked out from that.
QN_INT32 put(QN_BOOLEAN console, QN_INT8** buffer, QN_UINT32* length, const char* format, const char* arg = NULL)
{
    return PutIDLString(console, buffer, length, format, arg);
}

QN_INT32 putNumber(QN_BOOLEAN console, QN_INT8** buffer, QN_UINT32* length, const char* format, long long value)
{
    // A 64-bit value takes at most 20 characters, so 32 bytes leave room for the pair of brackets
    // some callers put around it.
    char text[32];
    snprintf(text, sizeof(text), format, value);
    return put(console, buffer, length, "%s", text);
}

// The member lines of a struct or value type. strict: a failed put of the
// type name ends the print too, not only a missing name.
QN_INT32 putStructMembers(const StructMemTypeCode* m, QN_BOOLEAN console, QN_INT8** buffer, QN_UINT32* length,
                          bool strict)
{
    for (; m != NULL; m = m->m_nextMember) {
        // The name lies in a per-thread buffer that the next TypeCodeImplGetTypeName call
        // overwrites, so it is put out before the loop moves on.
        const QN_INT8* typeName = TypeCodeImplGetTypeName(m->m_tc);
        if (typeName == NULL) {
            return -1;
        }
        if (put(console, buffer, length, "\t%s ", typeName) != 0 && strict) {
            return -1;
        }
        put(console, buffer, length, "%s", m->m_name);
        // A member that is no array gives an empty text here; null means the dimensions did not
        // fit. A key member id of type DDS_TK_INT yields a tab and "long id; //@key", and a 3 by 4
        // float member m yields a tab and "float m[3][4];".
        const QN_INT8* dims = TypeCodeImplPrintArrayDime(m->m_tc);
        if (dims == NULL) {
            return -1;
        }
        put(console, buffer, length, "%s", dims);
        put(console, buffer, length, ";");
        if (m->m_isKey) {
            put(console, buffer, length, " //@key");
        }
        put(console, buffer, length, "\n");
    }
    return 0;
}

// The element name and suffix of a sequence or array code's own text.
QN_INT32 putCollection(const TypeCodeHeader* self, QN_BOOLEAN console, QN_INT8** buffer, QN_UINT32* length)
{
    const bool sequence = self->m_tcType == DDS_TK_SEQUENCE;
    const TypeCodeHeader* element = sequence ? reinterpret_cast<const SequenceTypeCode*>(self)->m_elementTc
                                             : reinterpret_cast<const ArrayTypeCode*>(self)->m_elementTc;
    // Uses the name table of TypeCodeGetName and not the IDL keywords, so a sequence of up to 10
    // DDS_TK_INT prints "Int32<10>" and a 3 by 4 array prints "Int32[3][4]". An element without a
    // name leaves that part empty.
    const QN_INT8* name = TypeCodeGetName(element);
    put(console, buffer, length, "%s", name != NULL ? name : "");
    if (sequence) {
        putNumber(console, buffer, length, "<%llu>", reinterpret_cast<const SequenceTypeCode*>(self)->m_maxlen);
    } else {
        const ArrayTypeCode* a = reinterpret_cast<const ArrayTypeCode*>(self);
        for (QN_UINT32 i = 0; i < a->m_dimension; ++i) {
            putNumber(console, buffer, length, "[%llu]", a->m_length[i]);
        }
    }
    put(console, buffer, length, "\n");
    return 0;
}

}  // namespace

const QN_INT8* TypeCodeImplGetTypeName(const TypeCodeHeader* self)
{
    // Per thread, so two threads printing at once never tear each other's text.
    static thread_local char scratch[kNameScratch];
    // The text lasts until the next call on the same thread and must not be freed. Null means the
    // kind has no name or the text is too long.
    return typeNameInto(self, scratch, sizeof(scratch), 0) ? scratch : NULL;
}

const QN_INT8* TypeCodeImplPrintArrayDime(const TypeCodeHeader* self)
{
    // A buffer separate from the one for type names, so a name and its dimensions can be held at
    // the same time. It is emptied on entry, which gives the empty text for codes that are no
    // arrays.
    static thread_local char scratch[kNameScratch];
    scratch[0] = '\0';
    if (self == NULL || self->m_tcType != DDS_TK_ARRAY) {
        return scratch;
    }
    const ArrayTypeCode* a = reinterpret_cast<const ArrayTypeCode*>(self);
    size_t used = 0;
    for (QN_UINT32 i = 0; i < a->m_dimension; ++i) {
        const int n = snprintf(scratch + used, sizeof(scratch) - used, "[%d]", static_cast<int>(a->m_length[i]));
        // A result that fills the remaining space or more was cut, so the text is dropped as a
        // whole instead of losing a dimension unseen.
        if (n < 0 || static_cast<size_t>(n) >= sizeof(scratch) - used) {
            scratch[0] = '\0';
            return NULL;
        }
        used += static_cast<size_t>(n);
    }
    return scratch;
}

// Makes the text buffer at least need bytes long, keeping its content, which must be
// NUL-terminated. On failure the old buffer and its length stay valid. The size asked for is put
// in tried for the caller's message, and only when growth was needed.
bool TextBufferEnsure(QN_INT8** buffer, QN_UINT32* length, QN_UINT64 need, QN_UINT64* tried)
{
    if (need <= *length) {
        return true;
    }
    // Doubles from the present size until the need is met: 128 bytes with 300 needed go to 256 and
    // then 512. Starting from 1 for an empty size keeps the doubling from staying at 0.
    QN_UINT64 grown = *length != 0 ? *length : 1;
    while (grown < need) {
        grown *= 2;
    }
    *tried = grown;
    // The size is counted in 64 bits, so doubling past 32 bits shows up in this test and does not
    // wrap to a small allocation.
    QN_INT8* bigger = grown <= UINT32_MAX ? static_cast<QN_INT8*>(QNMalloc(NULL, static_cast<unsigned>(grown))) : NULL;
    if (bigger == NULL) {
        return false;
    }
    memcpy(bigger, *buffer, strlen(*buffer) + 1);
    QNDealloc(NULL, *buffer);
    *buffer = bigger;
    *length = static_cast<QN_UINT32>(grown);
    return true;
}

// Sends one piece of text to the console, or appends it to the buffer, growing that as needed.
// Without an argument the format is written literally, so a percent sign in it has no meaning.
// Buffer and length may both be null for the console.
QN_INT32 PutIDLString(QN_BOOLEAN printToConsole, QN_INT8** buffer, QN_UINT32* length, const QN_INT8* format,
                      const QN_INT8* strArg)
{
    if (format == NULL) {
        return -1;
    }
    if (printToConsole) {
        if (strArg != NULL) {
            printf(format, strArg);
        } else {
            fputs(format, stdout);
        }
        return 0;
    }
    if (buffer == NULL || length == NULL || *buffer == NULL) {
        return -1;
    }
    const size_t used = textLength(*buffer);
    // The two characters of "%s" are replaced by the argument. A format of tab, "%s" and space is
    // 4 long, so with "long" it becomes 4 - 2 + 4 = 6 characters; one more byte is asked for to
    // hold the NUL.
    const size_t piece = strArg != NULL ? strlen(format) - 2 + strlen(strArg) : strlen(format);
    QN_UINT64 tried = 0;
    if (!TextBufferEnsure(buffer, length, static_cast<QN_UINT64>(used) + piece + 1, &tried)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, kUnit, "PutIDLString", __LINE__,
                       "malloc for idl string buffer failed(%d).", static_cast<int>(tried));
        QNLogReleaseLock();
        return -1;
    }
    if (strArg != NULL) {
        // Writes over the old NUL at position used. The buffer was grown beforehand, so the piece
        // is not cut.
        snprintf(*buffer + used, *length - used, format, strArg);
    } else {
        // One byte more than the piece, to copy the terminating NUL along with it.
        memcpy(*buffer + used, format, piece + 1);
    }
    return 0;
}

// Appends the declaration of one type, naming nested types without declaring them. Returns 0, or
// -1 for a null code, an unprintable kind or a name that does not fit. Text put out before such a
// failure stays where it is, so the caller has to discard the buffer.
QN_INT32 TypeCodePrintIDLImpl(const TypeCodeHeader* self, QN_BOOLEAN printToConsole, QN_INT8** buffer,
                              QN_UINT32* length)
{
    if (self == NULL) {
        return -1;
    }
    const QN_BOOLEAN c = printToConsole;
    switch (self->m_tcType) {
    case DDS_TK_STRUCT: {
        const StructTypeCode* s = reinterpret_cast<const StructTypeCode*>(self);
        put(c, buffer, length, "struct %s\n{\n", s->m_name);
        if (putStructMembers(s->m_members, c, buffer, length, true) != 0) {
            return -1;
        }
        put(c, buffer, length, "};\n");
        return 0;
    }
    case DDS_TK_UNION: {
        const UnionTypeCode* u = reinterpret_cast<const UnionTypeCode*>(self);
        put(c, buffer, length, "union %s switch(", u->m_name);
        const QN_INT8* switchName = TypeCodeImplGetTypeName(u->m_switchTc);
        put(c, buffer, length, "%s)\n{ \n", switchName != NULL ? switchName : "");
        for (const UnionMemTypeCode* m = u->m_members; m != NULL; m = m->m_nextMember) {
            // A member with several labels gets one line per label in front of its declaration.
            // The cast makes a label stored as 0xFFFFFFFF print as -1.
            for (QN_UINT32 i = 0; i < m->m_labelCount; ++i) {
                putNumber(c, buffer, length, "%lld", static_cast<QN_INT32>(m->m_labels[i]));
                put(c, buffer, length, ": \n");
            }
            const QN_INT8* typeName = TypeCodeImplGetTypeName(m->m_tc);
            if (typeName == NULL) {
                return -1;
            }
            put(c, buffer, length, "\t%s ", typeName);
            put(c, buffer, length, "%s", m->m_name);
            const QN_INT8* dims = TypeCodeImplPrintArrayDime(m->m_tc);
            if (dims == NULL) {
                return -1;
            }
            put(c, buffer, length, "%s", dims);
            put(c, buffer, length, ";");
            put(c, buffer, length, "\n");
        }
        put(c, buffer, length, "};\n");
        return 0;
    }
    case DDS_TK_ENUM: {
        const EnumTypeCode* e = reinterpret_cast<const EnumTypeCode*>(self);
        put(c, buffer, length, "enum %s\n{\n", e->m_name);
        for (const EnumMemTypeCode* m = e->m_members; m != NULL; m = m->m_nextMember) {
            put(c, buffer, length, "\t%s = ", m->m_name);
            putNumber(c, buffer, length, "%lld", static_cast<QN_INT32>(m->m_value));
            // A comma goes between enumerators and not after the last, so the text depends on
            // whether another node follows.
            if (m->m_nextMember != NULL) {
                put(c, buffer, length, ", ");
            }
            put(c, buffer, length, "\n");
        }
        put(c, buffer, length, "};\n");
        return 0;
    }
    case DDS_TK_SEQUENCE:
    case DDS_TK_ARRAY:
        return putCollection(self, c, buffer, length);
    case DDS_TK_VALUETYPE: {
        const ValueTypeTypeCode* v = reinterpret_cast<const ValueTypeTypeCode*>(self);
        const QN_INT8* baseName = TypeCodeGetName(v->m_base);
        if (baseName == NULL) {
            return -1;
        }
        // The base may be of either kind that TypeCodeFactoryCreateValueTypeTC admits, and their
        // member lists are reached through different record types. Only the base's own members are
        // taken, so the base of a base is not shown.
        const StructMemTypeCode* baseMembers =
            v->m_base->m_tcType == DDS_TK_VALUETYPE ? reinterpret_cast<const ValueTypeTypeCode*>(v->m_base)->m_members
                                                    : reinterpret_cast<const StructTypeCode*>(v->m_base)->m_members;
        // The base comes out first as a plain struct, so that the derived declaration after it
        // refers to a type already in the text.
        put(c, buffer, length, "struct %s\n{\n", baseName);
        if (putStructMembers(baseMembers, c, buffer, length, false) != 0) {
            return -1;
        }
        put(c, buffer, length, "};\n\n");
        put(c, buffer, length, "struct %s : ", v->m_name);
        put(c, buffer, length, "struct %s\n{\n", baseName);
        if (putStructMembers(v->m_members, c, buffer, length, false) != 0) {
            return -1;
        }
        put(c, buffer, length, "};\n");
        return 0;
    }
    default:
        break;
    }
    if (!isPrimitiveKind(self->m_tcType) && self->m_tcType != DDS_TK_STRING) {
        return -1;
    }
    // Types that are no declarations of their own are shown as a made-up member, for example "long
    // value;" or "string<32> value;".
    const QN_INT8* name = TypeCodeImplGetTypeName(self);
    if (name == NULL || put(c, buffer, length, "%s ", name) != 0 || put(c, buffer, length, "value;\n") != 0) {
        return -1;
    }
    return 0;
}

QN_INT32 TypeCodePrintIDL(const TypeCodeHeader* self)
{
    // The console branch of PutIDLString returns before it looks at the buffer, which is why null
    // can be passed here.
    return TypeCodePrintIDLImpl(self, QN_TRUE, NULL, NULL);
}

// Returns the declaration as text that the caller must give back through
// TypeCodeReleasePrintableString, or null when memory runs out or the type cannot be printed.
QN_INT8* TypeCodeGetTypePrintableString(const TypeCodeHeader* self)
{
    QN_UINT32 length = 128;
    QN_INT8* buffer = static_cast<QN_INT8*>(QNMalloc(NULL, length));
    if (buffer == NULL) {
        return NULL;
    }
    // PutIDLString finds its place by the length of the text already there, so the buffer has to
    // start as an empty string.
    buffer[0] = '\0';
    // The addresses are passed because growth replaces the block. After the call buffer is the
    // current one, and that is what is freed or returned.
    if (TypeCodePrintIDLImpl(self, QN_FALSE, &buffer, &length) < 0) {
        QNDealloc(NULL, buffer);
        return NULL;
    }
    return buffer;
}

void TypeCodeReleasePrintableString(QN_INT8* buffer)
{
    QNDealloc(NULL, buffer);
}

/* ------------------------------------------------------------------ wire form */

bool MessageBlockGetPositions(MessageBlock* self, QN_UINT32 length, MessageBlockPos* positions,
                              QN_UINT32 maxPositions)
{
    // Works out where the next length bytes will land in the free space of the block chain,
    // without writing. It must be called before those bytes are written, while the write pointers
    // still mark their start. False means too little space or too many fragments, and the
    // positions must not be used then.
    QN_UINT32 entry = 0;
    for (MessageBlock* cur = self; cur != NULL && length > 0; cur = cur->m_cont) {
        const QN_UINT32 space = cur->m_maxSize - cur->m_wrPtr;
        // A full block takes no bytes and gets no entry. One with a single free byte takes the
        // first half of a 16-bit field, and the second half goes to the next block with space.
        if (space == 0) {
            continue;
        }
        if (entry == maxPositions) {
            return false;
        }
        const QN_UINT32 n = space < length ? space : length;
        positions[entry].curMsg = cur;
        positions[entry].wrPtr = static_cast<QN_INT32>(cur->m_wrPtr);
        positions[entry].copyBytes = static_cast<QN_INT32>(n);
        ++entry;
        length -= n;
    }
    // Unused entries are cleared, so MessageBlockSetPositions can recognise the end by the null
    // block.
    for (QN_UINT32 i = entry; i < maxPositions; ++i) {
        positions[i].curMsg = NULL;
        positions[i].wrPtr = 0;
        positions[i].copyBytes = 0;
    }
    return length == 0;
}

// Overwrites bytes at recorded positions and leaves the write pointers alone. The length must be
// the one that was given to MessageBlockGetPositions, since whole fragments are copied and their
// sizes have to add up to it.
bool MessageBlockSetPositions(const MessageBlockPos* positions, const void* buffer, QN_UINT32 length)
{
    const QN_UINT8* src = static_cast<const QN_UINT8*>(buffer);
    for (QN_UINT32 i = 0; length > 0; ++i) {
        const QN_UINT32 n = static_cast<QN_UINT32>(positions[i].copyBytes);
        if (positions[i].curMsg == NULL || n == 0) {
            return false;
        }
        memcpy(positions[i].curMsg->m_base + positions[i].wrPtr, src, n);
        src += n;
        length -= n;
    }
    return true;
}

namespace {

// Bodies and names longer than this cannot be stated in the 16-bit lengths.
const QN_UINT32 kMaxWireLength = 0xFFFF;
// The nesting limit shared by the size calculation and the reader, so both accept the same depth
// of types.
const QN_UINT32 kMaxWireDepth = 64;

// Writes aligned values in a chosen byte order. The offset is the caller's own counter, held by
// pointer, so nested serialisers that make their own WireOut on the same counter stay in step. It
// advances only after a successful write and may not be changed between writes by other means
// without bytes to match.
struct WireOut {
    MessageBlock* mb;
    bool little;
    QN_INT32* off;

    bool pad(QN_UINT32 n)
    {
        static const QN_UINT8 zeros[4] = {0, 0, 0, 0};
        // Zero when the offset is already aligned: offset 5 with n = 4 gives (4 - 1) % 4 = 3, and
        // offset 8 gives 4 % 4 = 0. The zero block has 4 bytes, so n must not exceed 4.
        const QN_UINT32 p = (n - static_cast<QN_UINT32>(*off) % n) % n;
        if (p > 0 && MessageBlockWriteData(mb, zeros, p) != 0) {
            return false;
        }
        *off += static_cast<QN_INT32>(p);
        return true;
    }
    bool value(const void* v, QN_UINT32 size)
    {
        if (!BaseTypeSerialize(v, mb, size, little)) {
            return false;
        }
        *off += static_cast<QN_INT32>(size);
        return true;
    }
    bool u8(QN_UINT8 v) { return value(&v, 1); }
    bool u16(QN_UINT16 v) { return value(&v, 2); }
    bool u32(QN_UINT32 v) { return value(&v, 4); }
    bool bytes(const void* p, QN_UINT32 n)
    {
        if (MessageBlockWriteData(mb, p, n) != 0) {
            return false;
        }
        *off += static_cast<QN_INT32>(n);
        return true;
    }
};

// A 16-bit length field reserved now and filled once its body is written.
struct LengthField {
    // Two entries are enough, because a 2-byte field can be split over two blocks at most.
    MessageBlockPos pos[2];
    QN_INT32 start = 0;

    // 0, 1 when the positions cannot be had, 2 when the zero bytes fail.
    int reserve(WireOut& w)
    {
        // The positions are taken first, since writing the placeholder moves the write pointers
        // past the field.
        if (!MessageBlockGetPositions(w.mb, 2, pos)) {
            return 1;
        }
        if (!w.u16(0)) {
            return 2;
        }
        // Taken after the placeholder, so the length counts the body without the field itself.
        start = *w.off;
        return 0;
    }
    // A body too long for the field fails rather than storing a cut length.
    bool fill(const WireOut& w)
    {
        // Includes padding and nested codes, since they advance the same counter. With a start of
        // 6 and an offset of 42 the stored length is 36.
        const QN_UINT32 len = static_cast<QN_UINT32>(*w.off - start);
        if (len > kMaxWireLength) {
            TC_LOG_ERROR("typecode body length(%u) exceeds %u.", len, kMaxWireLength);
            return false;
        }
        QN_UINT16 v = static_cast<QN_UINT16>(len);
        // MessageBlockSetPositions copies raw bytes, so the value has to be put in the target byte
        // order here, unlike values written through WireOut.
        if (w.little != QNHostIsLittleEndian()) {
            v = SwitchEndian16(v);
        }
        return MessageBlockSetPositions(pos, &v, 2);
    }
};

// Counts the NUL, so an empty name has length 1 and a missing one length 0.
QN_UINT32 wireNameLength(const QN_INT8* name)
{
    return name != NULL ? static_cast<QN_UINT32>(strlen(name)) + 1u : 0u;
}

// Pad to 4, the name length and the name bytes; step codes relative to base.
QN_INT32 putWireName(WireOut& w, const QN_INT8* name, QN_INT32 padCode)
{
    // The name length is counted from the string, then written in 4 bytes after alignment. From
    // offset 6 the name "abc" takes 2 bytes of padding, 4 of length and 4 of text and ends at 16.
    // Failures give padCode, padCode - 1 or padCode - 2 for the three steps.
    const QN_UINT32 n = wireNameLength(name);
    if (!w.pad(4)) {
        return padCode;
    }
    if (n > kMaxWireLength || !w.u32(n)) {
        return padCode - 1;
    }
    if (n > 0 && !w.bytes(name, n)) {
        return padCode - 2;
    }
    return 0;
}

// Each member of a list: pad to 2, its reserved length, its body, the fill.
template <class M, class F>
QN_INT32 putMembers(WireOut& w, const M* m, QN_INT32 firstCode, F&& body)
{
    for (; m != NULL; m = m->m_nextMember) {
        if (!w.pad(2)) {
            return firstCode;
        }
        LengthField len;
        const int r = len.reserve(w);
        if (r != 0) {
            // The codes form a run of five per list: with firstCode -11, padding is -11, the
            // reservation -12 or -13, the body -14 and the fill -15. The next list must start
            // below that, as the callers' -16 and -21 do.
            return firstCode - r;
        }
        if (body(m) != 0) {
            return firstCode - 3;
        }
        if (!len.fill(w)) {
            return firstCode - 4;
        }
    }
    return 0;
}

}  // namespace

QN_BOOLEAN TypeCodeSerializeTypeKind(TCTypeKind typeKind, MessageBlock* dst, QN_BOOLEAN littleEndian)
{
    QN_UINT32 word = static_cast<QN_UINT32>(typeKind);
    // The top bit of the word tells the reader the byte order. It looks at bit 7 of the fourth
    // byte: in little-endian form that is this flag, in big-endian form it is bit 7 of the kind's
    // lowest byte. Kind values must therefore stay below 128. A kind of 10 is written as 0A 00 00
    // 80 or as 00 00 00 0A.
    word = littleEndian ? (word | 0x80000000u) : (word & 0x7FFFFFFFu);
    return BaseTypeSerialize(&word, dst, 4, littleEndian != 0) ? QN_TRUE : QN_FALSE;
}

// Writes the body of one struct member; putMembers has already reserved its length. The order is
// name, one zero byte, a 16-bit word, the key flag and the nested type, and
// TypeCodeStructMemberDeserialize and sizeOf must keep to it. Each step has its own error code,
// though putMembers reports them all as one.
QN_INT32 TypeCodeStructMemberSerialize(const StructMemTypeCode* self, MessageBlock* dst, QN_BOOLEAN littleEndian,
                                       QN_INT32* totalLength)
{
    WireOut w{dst, littleEndian != 0, totalLength};
    const QN_INT32 r = putWireName(w, self->m_name, -101);
    if (r != 0) {
        return r;
    }
    if (!w.u8(0)) {
        return -104;
    }
    if (!w.pad(2)) {
        return -105;
    }
    if (!w.u16(0xFFFF)) {
        return -106;
    }
    if (!w.u8(self->m_isKey ? 1 : 0)) {
        return -107;
    }
    // Nested codes align themselves to 4 and advance the same counter, so no padding is written
    // for them here.
    if (TypeCodeSerializeEx(self->m_tc, dst, littleEndian, totalLength) != 0) {
        return -108;
    }
    return 0;
}

QN_INT32 TypeCodeEnumMemberSerialize(const EnumMemTypeCode* self, MessageBlock* dst, QN_BOOLEAN littleEndian,
                                     QN_INT32* totalLength)
{
    WireOut w{dst, littleEndian != 0, totalLength};
    const QN_INT32 r = putWireName(w, self->m_name, -201);
    if (r != 0) {
        return r;
    }
    if (!w.pad(4)) {
        return -204;
    }
    if (!w.u32(self->m_value)) {
        return -205;
    }
    return 0;
}

QN_INT32 TypeCodeUnionMemberSerialize(const UnionMemTypeCode*, MessageBlock*, QN_BOOLEAN, QN_INT32*)
{
    return -301;
}

// Writes alignment to 4, the kind word, a 16-bit body length and the body. The counter must start
// at a value with the alignment the reader will assume. Zero is success, and negative codes name
// the failed step; a failure in a nested type is reported as the step that contained it. Bytes
// written before a failure stay in the block.
QN_INT32 TypeCodeSerializeEx(const TypeCodeHeader* self, MessageBlock* dst, QN_BOOLEAN littleEndian,
                             QN_INT32* totalLength)
{
    if (self == NULL || totalLength == NULL) {
        return -61;
    }
    WireOut w{dst, littleEndian != 0, totalLength};
    if (!w.pad(4)) {
        return -1;
    }
    if (!TypeCodeSerializeTypeKind(self->m_tcType, dst, littleEndian)) {
        return -2;
    }
    *totalLength += 4;
    // Primitive codes have no body, so their length is 0 and can be written at once without a
    // reserved field.
    if (isPrimitiveKind(self->m_tcType)) {
        return w.u16(0) ? 0 : -3;
    }
    LengthField len;
    QN_INT32 r;
    switch (self->m_tcType) {
    case DDS_TK_STRUCT:
    case DDS_TK_UNION:
    case DDS_TK_ENUM: {
        // The three records share their leading fields.
        const StructTypeCode* s = reinterpret_cast<const StructTypeCode*>(self);
        // A failed reservation returns 1 or 2, which gives -4 or -5 here; the name then covers -6
        // to -8.
        if ((r = len.reserve(w)) != 0) {
            return -3 - r;
        }
        if ((r = putWireName(w, s->m_name, -6)) != 0) {
            return r;
        }
        if (!w.pad(4)) {
            return -9;
        }
        if (!w.u32(s->m_memCount)) {
            return -10;
        }
        if (self->m_tcType == DDS_TK_STRUCT) {
            r = putMembers(w, s->m_members, -11, [&](const StructMemTypeCode* m) {
                return TypeCodeStructMemberSerialize(m, dst, littleEndian, totalLength);
            });
        } else if (self->m_tcType == DDS_TK_ENUM) {
            r = putMembers(w, reinterpret_cast<const EnumTypeCode*>(self)->m_members, -16,
                           [&](const EnumMemTypeCode* m) {
                               return TypeCodeEnumMemberSerialize(m, dst, littleEndian, totalLength);
                           });
        } else {
            r = putMembers(w, reinterpret_cast<const UnionTypeCode*>(self)->m_members, -21,
                           [&](const UnionMemTypeCode* m) {
                               return TypeCodeUnionMemberSerialize(m, dst, littleEndian, totalLength);
                           });
        }
        if (r != 0) {
            return r;
        }
        // The outer length is filled last, once the members and their nested types have been
        // counted in.
        return len.fill(w) ? 0 : -26;
    }
    case DDS_TK_VALUETYPE: {
        const ValueTypeTypeCode* v = reinterpret_cast<const ValueTypeTypeCode*>(self);
        if ((r = len.reserve(w)) != 0) {
            return -26 - r;
        }
        if ((r = putWireName(w, v->m_name, -29)) != 0) {
            return r;
        }
        if (!w.pad(2)) {
            return -32;
        }
        if (!w.u16(static_cast<QN_UINT16>(v->m_modifier))) {
            return -33;
        }
        // The whole base code stands between the modifier and the member count, so the padding
        // after it depends on where the base ends.
        if (TypeCodeSerializeEx(v->m_base, dst, littleEndian, totalLength) != 0) {
            return -34;
        }
        if (!w.pad(4)) {
            return -35;
        }
        if (!w.u32(v->m_memCount)) {
            return -36;
        }
        r = putMembers(w, v->m_members, -37, [&](const StructMemTypeCode* m) {
            return TypeCodeStructMemberSerialize(m, dst, littleEndian, totalLength);
        });
        if (r != 0) {
            return r;
        }
        return len.fill(w) ? 0 : -42;
    }
    case DDS_TK_STRING:
        if ((r = len.reserve(w)) != 0) {
            return -42 - r;
        }
        if (!w.pad(4)) {
            return -45;
        }
        if (!w.u32(reinterpret_cast<const StringTypeCode*>(self)->m_maxlen)) {
            return -46;
        }
        return len.fill(w) ? 0 : -47;
    case DDS_TK_SEQUENCE: {
        const SequenceTypeCode* s = reinterpret_cast<const SequenceTypeCode*>(self);
        if ((r = len.reserve(w)) != 0) {
            return -47 - r;
        }
        if (!w.pad(4)) {
            return -50;
        }
        if (!w.u32(s->m_maxlen)) {
            return -51;
        }
        if (TypeCodeSerializeEx(s->m_elementTc, dst, littleEndian, totalLength) != 0) {
            return -52;
        }
        return len.fill(w) ? 0 : -53;
    }
    case DDS_TK_ARRAY: {
        const ArrayTypeCode* a = reinterpret_cast<const ArrayTypeCode*>(self);
        if ((r = len.reserve(w)) != 0) {
            return -53 - r;
        }
        if (!w.pad(4)) {
            return -56;
        }
        // The number of dimensions comes first and then the dimensions themselves, with no padding
        // between them as they stay aligned to 4. The reader needs the number to know where the
        // element type begins.
        if (!w.u32(a->m_dimension)) {
            return -57;
        }
        for (QN_UINT32 i = 0; i < a->m_dimension; ++i) {
            if (!w.u32(a->m_length[i])) {
                return -58;
            }
        }
        if (TypeCodeSerializeEx(a->m_elementTc, dst, littleEndian, totalLength) != 0) {
            return -59;
        }
        return len.fill(w) ? 0 : -60;
    }
    default:
        return -61;
    }
}

QN_INT32 TypeCodeSerialize(const TypeCodeHeader* self, MessageBlock* dst, QN_BOOLEAN littleEndian)
{
    // Padding is counted from 0, so the first byte written is taken as the aligned start whatever
    // address it has.
    QN_INT32 offset = 0;
    return TypeCodeSerializeEx(self, dst, littleEndian, &offset);
}

namespace {

// The same formula as WireOut::pad, so a computed size and the written bytes agree.
inline QN_UINT32 padOf(QN_UINT32 offset, QN_UINT32 n)
{
    return (n - offset % n) % n;
}

// Adds the size of one code at *off; false for a kind the form lacks.
bool sizeOf(const TypeCodeHeader* tc, QN_UINT32* off, QN_UINT32 depth)
{
    // Repeats the steps of TypeCodeSerializeEx without writing, so a change to one needs the same
    // change here. A struct "P" with one DDS_TK_INT member "x" from offset 0: kind and length end
    // at 6, the name at 14, the count at 20, the member's length at 22, its name at 30, its flags
    // at 35, and its type, after one byte of padding, at 42.
    if (tc == NULL || depth > kMaxWireDepth) {
        return false;
    }
    *off += padOf(*off, 4) + 4 + 2;
    if (isPrimitiveKind(tc->m_tcType)) {
        return true;
    }
    auto name = [&](const QN_INT8* n) { *off += padOf(*off, 4) + 4 + wireNameLength(n); };
    // Adds each member's length, name, zero byte, 16-bit word and key flag, followed by its type
    // one level deeper. Struct and value type use it alike.
    auto structMembers = [&](const StructMemTypeCode* m) {
        for (; m != NULL; m = m->m_nextMember) {
            *off += padOf(*off, 2) + 2;
            name(m->m_name);
            *off += 1;
            *off += padOf(*off, 2) + 2 + 1;
            if (!sizeOf(m->m_tc, off, depth + 1)) {
                return false;
            }
        }
        return true;
    };
    switch (tc->m_tcType) {
    case DDS_TK_STRUCT:
    case DDS_TK_UNION:
    case DDS_TK_ENUM: {
        const StructTypeCode* s = reinterpret_cast<const StructTypeCode*>(tc);
        name(s->m_name);
        *off += padOf(*off, 4) + 4;
        if (tc->m_tcType == DDS_TK_STRUCT) {
            return structMembers(s->m_members);
        }
        if (tc->m_tcType == DDS_TK_UNION) {
            for (const UnionMemTypeCode* m = reinterpret_cast<const UnionTypeCode*>(tc)->m_members; m != NULL;
                 m = m->m_nextMember) {
                *off += padOf(*off, 2) + 2;
            }
            return true;
        }
        for (const EnumMemTypeCode* m = reinterpret_cast<const EnumTypeCode*>(tc)->m_members; m != NULL;
             m = m->m_nextMember) {
            *off += padOf(*off, 2) + 2;
            name(m->m_name);
            *off += padOf(*off, 4) + 4;
        }
        return true;
    }
    case DDS_TK_VALUETYPE: {
        const ValueTypeTypeCode* v = reinterpret_cast<const ValueTypeTypeCode*>(tc);
        name(v->m_name);
        *off += padOf(*off, 2) + 2;
        // The base is measured in the middle of the body because the count behind it is aligned
        // from the point where the base ends.
        if (!sizeOf(v->m_base, off, depth + 1)) {
            return false;
        }
        *off += padOf(*off, 4) + 4;
        return structMembers(v->m_members);
    }
    case DDS_TK_STRING:
        *off += padOf(*off, 4) + 4;
        return true;
    case DDS_TK_SEQUENCE:
        *off += padOf(*off, 4) + 4;
        return sizeOf(reinterpret_cast<const SequenceTypeCode*>(tc)->m_elementTc, off, depth + 1);
    case DDS_TK_ARRAY: {
        const ArrayTypeCode* a = reinterpret_cast<const ArrayTypeCode*>(tc);
        *off += padOf(*off, 4) + 4 + 4 * a->m_dimension;
        return sizeOf(a->m_elementTc, off, depth + 1);
    }
    default:
        return false;
    }
}

}  // namespace

// Advances the given offset past the code. It works on a copy, so the caller's value is untouched
// when a type cannot be measured.
QN_BOOLEAN TypeCodeGetSizeEx(const TypeCodeHeader* self, QN_INT32* totalLength)
{
    if (totalLength == NULL) {
        return QN_FALSE;
    }
    QN_UINT32 off = static_cast<QN_UINT32>(*totalLength);
    if (!sizeOf(self, &off, 0)) {
        return QN_FALSE;
    }
    *totalLength = static_cast<QN_INT32>(off);
    return QN_TRUE;
}

// The index is the offset at which the code would start, and padding depends on it: a primitive
// code takes 6 bytes from offset 0 but 8 from offset 2. Zero means that the size cannot be worked
// out.
QN_UINT32 TypeCodeGetSize(const TypeCodeHeader* self, QN_UINT32 index)
{
    QN_INT32 off = static_cast<QN_INT32>(index);
    if (!TypeCodeGetSizeEx(self, &off)) {
        return 0;
    }
    return static_cast<QN_UINT32>(off) - index;
}

namespace {

// The reading counterpart of WireOut, with the same shared counter and the same padding rule. The
// byte order is set once the kind word of a code has been read.
struct WireIn {
    MessageBlock* mb;
    bool little;
    QN_INT32* off;

    bool pad(QN_UINT32 n)
    {
        const QN_UINT32 p = (n - static_cast<QN_UINT32>(*off) % n) % n;
        // Reading into null discards the bytes. Their values are not checked, and the counter
        // moves with them to keep later alignment right.
        if (p > 0 && MessageBlockReadData(mb, NULL, p) != 0) {
            return false;
        }
        *off += static_cast<QN_INT32>(p);
        return true;
    }
    bool value(void* v, QN_UINT32 size)
    {
        if (!BaseTypeDeserialize(v, mb, size, little)) {
            return false;
        }
        *off += static_cast<QN_INT32>(size);
        return true;
    }
    bool skip(QN_UINT32 n)
    {
        if (MessageBlockReadData(mb, NULL, n) != 0) {
            return false;
        }
        *off += static_cast<QN_INT32>(n);
        return true;
    }
    // The bytes still in the block chain, used as an upper bound for lengths and counts before
    // memory is allocated for them.
    QN_UINT32 remaining() const { return MessageBlockTotalLength(mb); }
};

// Reads pad to 4, a name length and the name. 0, or the code of the failed
// step counted from padCode (pad, length, allocation, bytes). The length must
// fit the bytes that remain and end with its NUL.
QN_INT32 getWireName(WireIn& r, QN_INT8** name, QN_INT32 padCode)
{
    *name = NULL;
    QN_UINT32 n = 0;
    if (!r.pad(4)) {
        return padCode;
    }
    // The length is tested before the allocation, so a corrupt value costs no memory. The same
    // code covers a failed read and a length that is too large.
    if (!r.value(&n, 4) || n > kMaxWireLength || n > r.remaining()) {
        return padCode - 1;
    }
    *name = static_cast<QN_INT8*>(QNMalloc(NULL, n > 0 ? n : 1));
    // A length of 0 still gets one byte, so a name that was null when written comes back as an
    // empty string and not as null.
    if (*name == NULL) {
        return padCode - 2;
    }
    (*name)[0] = '\0';
    // The last byte read must be the NUL counted in the length, as the name is handled as a C
    // string from here on. On success the caller owns the block.
    if (n > 0 && (MessageBlockReadData(r.mb, *name, n) != 0 || (*name)[n - 1] != '\0')) {
        QNDealloc(NULL, *name);
        *name = NULL;
        return padCode - 3;
    }
    *r.off += static_cast<QN_INT32>(n);
    return 0;
}

// Nesting depth of the reader on this thread.
struct DepthGuard {
    static QN_UINT32& depth()
    {
        // One counter per thread, shared by nested TypeCodeDeserializeEx calls, which saves
        // passing the depth through the member functions in between.
        static thread_local QN_UINT32 d = 0;
        return d;
    }
    bool ok;
    // The count goes up even when the limit is passed, and the destructor takes it down without a
    // condition, so it returns to 0 however the calls end. Level 64 is accepted and level 65
    // refused.
    DepthGuard() : ok(++depth() <= kMaxWireDepth) {}
    ~DepthGuard() { --depth(); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Enumerators own just their names, so unlike a struct's member list there is no type to delete.
void deleteEnumMemberList(EnumMemTypeCode* m)
{
    while (m != NULL) {
        EnumMemTypeCode* next = m->m_nextMember;
        QNDealloc(NULL, m->m_name);
        QNDealloc(NULL, m);
        m = next;
    }
}

// A member count must leave each member at least minBytes of input.
bool memberCountFits(const WireIn& r, QN_UINT32 count, QN_UINT32 minBytes)
{
    // Computed in 64 bits so that a large count cannot wrap. With 100 bytes left and 14 per
    // member, 7 members pass and 8, needing 112, do not.
    return static_cast<QN_UINT64>(count) * minBytes <= r.remaining();
}

// The struct, enum or value-type record to fill: the given code when its kind
// matches (its old name and members released), a fresh one when none is
// given; null for a given code of another kind.
template <class R>
R* recordToFill(TypeCodeHeader** self, TCTypeKind kind, TypeCodeHeader* created)
{
    // The created code may be null when memory ran out; then null is both stored and returned, and
    // the caller has nothing to delete.
    if (*self == NULL) {
        *self = created;
        return reinterpret_cast<R*>(created);
    }
    if ((*self)->m_tcType != kind) {
        return NULL;
    }
    return reinterpret_cast<R*>(*self);
}

template <class R>
void releaseOldContent(R* rec, TCTypeKind kind)
{
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    // For a fresh record this frees the copy of the name made by its creation, because the name
    // read from the wire is put in its place. Member pointer and count are reset together so that
    // the record is a valid empty type until reading goes on.
    QNDealloc(NULL, rec->m_name);
    rec->m_name = NULL;
    // An enum may arrive here typed as a struct record, so the kind decides how the nodes are
    // released; this depends on both records having the same leading fields.
    if (kind == DDS_TK_ENUM) {
        deleteEnumMemberList(reinterpret_cast<EnumMemTypeCode*>(rec->m_members));
    } else {
        deleteStructMembers(f, reinterpret_cast<StructMemTypeCode*>(rec->m_members));
    }
    rec->m_members = NULL;
    rec->m_memCount = 0;
}

// Reads count members, each into a node linked after the last; nodes of a
// failed read are released. Codes: allocation, member.
template <class Node, class F>
QN_INT32 readMembers(Node** head, QN_UINT32* linked, QN_UINT32 count, QN_INT32 allocCode, F&& readOne)
{
    // Points at the link to fill next, so members are appended in wire order without walking the
    // list again.
    Node** tail = head;
    for (QN_UINT32 i = 0; i < count; ++i) {
        Node* node = static_cast<Node*>(QNMalloc(NULL, sizeof(Node)));
        if (node == NULL) {
            return allocCode;
        }
        // A node may have to be released half read, so its pointers must be null until they are
        // set. The null link also ends the list at the newest node.
        memset(node, 0, sizeof(Node));
        if (readOne(node, i) != 0) {
            Node* one = node;
            // Chosen at compile time, because the two node types need different release functions
            // and the one that does not fit would not compile.
            if constexpr (std::is_same<Node, StructMemTypeCode>::value) {
                deleteStructMembers(TypeCodeFactoryGetInstance(), one);
            } else {
                deleteEnumMemberList(one);
            }
            return allocCode - 1;
        }
        *tail = node;
        tail = &node->m_nextMember;
        // Only linked nodes are counted. After a failure the caller still holds the earlier
        // members in the list and has to release them with the record.
        ++*linked;
    }
    return 0;
}

}  // namespace

QN_INT32 TypeCodeStructMemberDeserialize(StructMemTypeCode* member, MessageBlock* src, QN_BOOLEAN littleEndian,
                                         QN_INT32* totalLength)
{
    WireIn r{src, littleEndian != 0, totalLength};
    // The writer aligns this length to 2, and no padding is read here because none arises: the
    // member count ends on a multiple of 4, and type codes end on an even offset. A new body
    // layout has to keep that so.
    if (!r.value(&member->m_length, 2)) {
        return -101;
    }
    QN_INT32 code = getWireName(r, &member->m_name, -102);
    if (code != 0) {
        return code;
    }
    if (!r.skip(1)) {
        return -106;
    }
    if (!r.pad(2)) {
        return -107;
    }
    if (!r.skip(2)) {
        return -108;
    }
    QN_UINT8 key = 0;
    if (!r.value(&key, 1)) {
        return -109;
    }
    member->m_isKey = key != 0 ? QN_TRUE : QN_FALSE;
    // Aligns to 2, and the nested read then aligns to 4; together they skip just what the writer's
    // single alignment to 4 put there. From offset 33 the steps are 34 and then 36.
    if (!r.pad(2)) {
        return -110;
    }
    // Null asks TypeCodeDeserializeEx to make a new code; anything else would be taken as a record
    // to fill.
    member->m_tc = NULL;
    // A member whose type was skipped as unknown would have no type at all.
    if (TypeCodeDeserializeEx(&member->m_tc, src, totalLength) != 0 || member->m_tc == NULL) {
        return -111;
    }
    return 0;
}

// Reads length, name and value of one enumerator. On failure the name may already be set in the
// node, and readMembers releases it together with the node.
QN_INT32 TypeCodeEnumMemberDeserialize(EnumMemTypeCode* member, MessageBlock* src, QN_BOOLEAN littleEndian,
                                       QN_INT32* totalLength)
{
    WireIn r{src, littleEndian != 0, totalLength};
    if (!r.value(&member->m_length, 2)) {
        return -201;
    }
    const QN_INT32 code = getWireName(r, &member->m_name, -202);
    if (code != 0) {
        return code;
    }
    if (!r.pad(4)) {
        return -206;
    }
    if (!r.value(&member->m_value, 4)) {
        return -207;
    }
    return 0;
}

// Reads one type code with its nested codes. If *self is null a new code is made and the caller
// owns it; a struct, enum or value type given there is filled in place. Zero can also mean that an
// unknown kind was skipped, with *self unchanged, so a caller that needs a type must test for null
// as well.
QN_INT32 TypeCodeDeserializeEx(TypeCodeHeader** self, MessageBlock* src, QN_INT32* totalLength)
{
    if (self == NULL || totalLength == NULL) {
        return -2;
    }
    // Stands before the first read, so a code nested too deeply is refused with its bytes
    // untouched.
    DepthGuard guard;
    if (!guard.ok) {
        TC_LOG_ERROR("typecode nested deeper than %u.", kMaxWireDepth);
        return -2;
    }
    // The byte order is not known yet, and alignment does not need it. It is set from the kind
    // word below, and nested codes find out their own in the same way.
    WireIn r{src, false, totalLength};
    if (!r.pad(4)) {
        return -1;
    }
    QN_UINT8 word[4];
    if (MessageBlockReadData(src, word, 4) != 0) {
        return -2;
    }
    *totalLength += 4;
    r.little = (word[3] & 0x80) != 0;
    // Assembled byte by byte, so the host's byte order plays no part. The bytes 0A 00 00 80 give
    // 0x8000000A and 00 00 00 0A gives 0x0000000A; the mask below turns both into kind 10 by
    // dropping the flag.
    const QN_UINT32 raw = r.little ? (word[0] | (word[1] << 8) | (word[2] << 16) | (QN_UINT32(word[3]) << 24))
                                   : ((QN_UINT32(word[0]) << 24) | (word[1] << 16) | (word[2] << 8) | word[3]);
    // Twelve bits of kind; values beyond the enumeration are only ever named.
    const QN_INT32 rawKind = static_cast<QN_INT32>(raw & 0xFFF);
    const TCTypeKind kind = rawKind <= DDS_TK_VALUETYPE ? static_cast<TCTypeKind>(rawKind) : DDS_TK_UNKNOWN;
    const QN_BOOLEAN little = r.little ? QN_TRUE : QN_FALSE;
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    QN_UINT16 L = 0;
    if (isPrimitiveKind(kind)) {
        if (!r.value(&L, 2)) {
            return -3;
        }
        // The shared code: a private header would never be released by the
        // code that comes to own it.
        if (*self == NULL) {
            *self = TypeCodeFactoryGetPrimitiveTC(f, kind);
        }
        return 0;
    }
    switch (kind) {
    case DDS_TK_STRUCT:
    case DDS_TK_ENUM: {
        const bool isStruct = kind == DDS_TK_STRUCT;
        const QN_INT32 base = isStruct ? 0 : -23;  // enum codes run 23 below the struct's
        if (!r.value(&L, 2)) {
            return -4 + base;
        }
        QN_INT8* name = NULL;
        QN_INT32 code = getWireName(r, &name, -5 + base);
        if (code != 0) {
            return code;
        }
        // Decides who cleans up after an error: a code made here is deleted and *self set back to
        // null, while a given one remains the caller's.
        const bool fresh = *self == NULL;
        TypeCodeHeader* created =
            fresh ? (isStruct ? TypeCodeFactoryCreateStructTC(f, name, DDS_FINAL_EXTENSIBILITY)
                              : TypeCodeFactoryCreateEnumTC(f, name, 32, DDS_FINAL_EXTENSIBILITY))
                  : NULL;
        StructTypeCode* rec = recordToFill<StructTypeCode>(self, kind, created);
        if (rec == NULL) {
            QNDealloc(NULL, name);
            return -9 + base;
        }
        // The name has been read before the old content goes, so a given record is still whole if
        // the input ends inside the name.
        releaseOldContent(rec, kind);
        rec->m_name = name;
        rec->m_header.m_tclen = L;
        auto fail = [&](QN_INT32 c) {
            if (fresh) {
                TypeCodeFactoryDeleteTC(f, *self);
                *self = NULL;
            }
            return c;
        };
        QN_UINT32 count = 0;
        if (!r.pad(4)) {
            return fail(-10 + base);
        }
        // 14 is the sum of a struct member's fixed fields up to its type's kind word: 2 for the
        // length, 4 for the name length, 1 + 2 + 1 for the flags and 4 for the kind. An enumerator
        // has 2 + 4 + 4 = 10. Names and padding only add to that, so valid input passes.
        if (!r.value(&count, 4) || !memberCountFits(r, count, isStruct ? 14u : 10u)) {
            return fail(-11 + base);
        }
        QN_UINT32 linked = 0;
        if (isStruct) {
            code = readMembers(&rec->m_members, &linked, count, -12, [&](StructMemTypeCode* m, QN_UINT32 i) {
                m->m_memberId = i;
                return TypeCodeStructMemberDeserialize(m, src, little, totalLength);
            });
        } else {
            EnumTypeCode* e = reinterpret_cast<EnumTypeCode*>(rec);
            code = readMembers(&e->m_members, &linked, count, -35, [&](EnumMemTypeCode* m, QN_UINT32) {
                return TypeCodeEnumMemberDeserialize(m, src, little, totalLength);
            });
        }
        // Set on failure as well, so that the count of a given record matches the members that
        // were actually linked.
        rec->m_memCount = linked;
        return code != 0 ? fail(code) : 0;
    }
    case DDS_TK_VALUETYPE: {
        if (!r.value(&L, 2)) {
            return -14;
        }
        QN_INT8* name = NULL;
        QN_INT32 code = getWireName(r, &name, -15);
        if (code != 0) {
            return code;
        }
        QN_UINT16 modifier = 0;
        if (!r.pad(2)) {
            QNDealloc(NULL, name);
            return -19;
        }
        if (!r.value(&modifier, 2)) {
            QNDealloc(NULL, name);
            return -20;
        }
        TypeCodeHeader* base = NULL;
        // The base has to be read before the record is made, because creating a value type
        // requires one. A base of unknown kind is skipped with success and leaves null, which
        // counts as a failure here.
        if (TypeCodeDeserializeEx(&base, src, totalLength) != 0 || base == NULL) {
            QNDealloc(NULL, name);
            TypeCodeFactoryDeleteTC(f, base);
            return -21;
        }
        const bool fresh = *self == NULL;
        TypeCodeHeader* created =
            fresh ? TypeCodeFactoryCreateValueTypeTC(f, name, DDS_MODIFIER_NONE, DDS_FINAL_EXTENSIBILITY, base) : NULL;
        ValueTypeTypeCode* rec = recordToFill<ValueTypeTypeCode>(self, kind, created);
        if (rec == NULL) {
            QNDealloc(NULL, name);
            TypeCodeFactoryDeleteTC(f, base);
            return -22;
        }
        releaseOldContent(rec, kind);
        if (fresh) {
            TypeCodeFactoryDeleteTC(f, base);  // the new code holds its own copy
        } else {
            TypeCodeFactoryDeleteTC(f, rec->m_base);
            // A given record takes over the code just read, after its former base has been
            // deleted, so no copy is needed in this case.
            rec->m_base = base;
        }
        rec->m_name = name;
        // None is the only modifier there is; any other word would be no value of it.
        rec->m_modifier = DDS_MODIFIER_NONE;
        rec->m_header.m_tclen = L;
        auto fail = [&](QN_INT32 c) {
            if (fresh) {
                TypeCodeFactoryDeleteTC(f, *self);
                *self = NULL;
            }
            return c;
        };
        QN_UINT32 count = 0;
        if (!r.pad(4)) {
            return fail(-23);
        }
        if (!r.value(&count, 4) || !memberCountFits(r, count, 14u)) {
            return fail(-24);
        }
        QN_UINT32 linked = 0;
        // Member ids are not on the wire for structs and value types, so they are numbered from 0
        // in reading order.
        code = readMembers(&rec->m_members, &linked, count, -25, [&](StructMemTypeCode* m, QN_UINT32 i) {
            m->m_memberId = i;
            return TypeCodeStructMemberDeserialize(m, src, little, totalLength);
        });
        rec->m_memCount = linked;
        return code != 0 ? fail(code) : 0;
    }
    case DDS_TK_STRING: {
        QN_UINT32 bound = 0;
        if (!r.value(&L, 2)) {
            return -37;
        }
        if (!r.pad(4)) {
            return -38;
        }
        if (!r.value(&bound, 4)) {
            return -39;
        }
        if (*self != NULL) {
            return -39;  // only struct, enum and value-type codes are filled in place
        }
        *self = TypeCodeFactoryCreateStringTC(f, bound);
        if (*self == NULL) {
            return -39;
        }
        (*self)->m_tclen = L;
        return 0;
    }
    case DDS_TK_SEQUENCE:
    case DDS_TK_ARRAY: {
        const bool sequence = kind == DDS_TK_SEQUENCE;
        const QN_INT32 base = sequence ? 0 : -5;  // array codes run 5 below the sequence's
        if (!r.value(&L, 2)) {
            return -40 + base;
        }
        if (!r.pad(4)) {
            return -41 + base;
        }
        // For a sequence this is the maximum length, for an array the number of dimensions that
        // follow.
        QN_UINT32 n = 0;
        QN_UINT32* sizes = NULL;
        if (!r.value(&n, 4)) {
            return -42 + base;
        }
        if (!sequence) {
            // Each dimension takes 4 bytes, so the count is held against the remaining input. This
            // also keeps the product in the allocation below within 32 bits.
            if (n == 0 || !memberCountFits(r, n, 4)) {
                return -47;
            }
            sizes = static_cast<QN_UINT32*>(QNMalloc(NULL, n * 4u));
            if (sizes == NULL) {
                return -48;
            }
            for (QN_UINT32 i = 0; i < n; ++i) {
                if (!r.value(&sizes[i], 4)) {
                    QNDealloc(NULL, sizes);
                    return -49;
                }
            }
        }
        TypeCodeHeader* element = NULL;
        if (TypeCodeDeserializeEx(&element, src, totalLength) != 0 || element == NULL) {
            QNDealloc(NULL, sizes);
            TypeCodeFactoryDeleteTC(f, element);
            return sequence ? -43 : -50;
        }
        TypeCodeHeader* made = NULL;
        // A code given by the caller is not filled for these kinds: made stays null, and the call
        // ends in -44 or -51 after the temporaries are released.
        if (*self == NULL) {
            made = sequence ? TypeCodeFactoryCreateSequenceTC(f, n, element)
                            : TypeCodeFactoryCreateArrayTC(f, n, sizes, element);
        }
        // The create calls copy both the dimensions and the element type, so the ones read here
        // are released whether creation worked or not.
        QNDealloc(NULL, sizes);
        TypeCodeFactoryDeleteTC(f, element);
        if (made == NULL) {
            return sequence ? -44 : -51;
        }
        made->m_tclen = L;
        *self = made;
        return 0;
    }
    default: {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_WARNING, NULL, NULL, 0, kUnit, "TypeCodeDeserializeEx", __LINE__,
                       "unknown typecode type(id: %d)", static_cast<int>(rawKind));
        QNLogReleaseLock();
        // The length makes a code of unknown kind skippable: its body is passed over without being
        // understood, and reading goes on at the next item.
        if (!r.value(&L, 2)) {
            return -52;
        }
        if (!r.skip(L)) {
            return -53;
        }
        return 0;
    }
    }
}

// Reads one code into self, which has to be a struct, enum or value type to be filled. With null
// the input is still parsed and its result code returned, but the type itself is dropped.
QN_INT32 TypeCodeDeserialize(TypeCodeHeader* self, MessageBlock* src)
{
    QN_INT32 offset = 0;
    TypeCodeHeader* target = self;
    const QN_INT32 r = TypeCodeDeserializeEx(&target, src, &offset);
    if (target != self && target != NULL) {
        // Made here and not handed back: released, never leaked.
        TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), target);
    }
    return r;
}
