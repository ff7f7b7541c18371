// Content-filtered topics: creation, parameters, field resolution against
// the type code and evaluation on serialized samples.
#include "ContentFilteredTopicImpl.h"

#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "FilterExpressionYacc.h"
#include "QNEndian.h"
#include "QNLog.h"
#include "QNMemPool.h"

namespace {

// Decides whether a serialized sample passes a filter expression without decoding the whole
// sample. At creation the expression is parsed to a tree, the type code is flattened to a list of
// paths, and that list is cut down to what the expression needs, with skips worked out in advance.
// For a sample, a cursor walks the list and stores values in a map, and the tree is evaluated
// against it; the same map holds the parameters. Evaluation and parameter changes share
// m_filterLock, while creating or deleting a single topic in a participant takes m_dpRscLock.
const double kTolerance = 1e-05;

char* dupText(const char* text)
{
    size_t n = strlen(text) + 1;
    char* t = static_cast<char*>(QNMalloc(NULL, (unsigned)n));
    if (t != NULL) {
        memcpy(t, text, n);
    }
    return t;
}

// Gives the serialized width of a kind, which serves as its alignment too. 0 marks a string or
// sequence, whose extent depends on the sample. A negative result marks a kind the evaluator
// cannot step over; SelectedVarListWithAlignment refuses a filter that has to pass one.
QN_INT32 kindSize(TCTypeKind kind)
{
    switch (kind) {
    case DDS_TK_SHORT:
    case DDS_TK_USHORT:
        return 2;
    case DDS_TK_INT:
    case DDS_TK_UINT:
    case DDS_TK_FLOAT:
    case DDS_TK_ENUM:
        return 4;
    case DDS_TK_DOUBLE:
    case DDS_TK_LONGLONG:
    case DDS_TK_ULONGLONG:
        return 8;
    case DDS_TK_BOOLEAN:
    case DDS_TK_CHAR:
    case DDS_TK_UCHAR:
        return 1;
    case DDS_TK_STRING:
    case DDS_TK_SEQUENCE:
        return 0;
    case DDS_TK_ARRAY:
        return -2;
    default:
        return -1;
    }
}

// Rounds up to a multiple of a: alignUp(5, 4) is 8 and alignUp(8, 4) stays 8. An alignment of 0 or
// 1 returns n unchanged, which also avoids a division by zero.
QN_UINT32 alignUp(QN_UINT32 n, QN_UINT32 a)
{
    return a <= 1 ? n : (n + a - 1) / a * a;
}

bool isNumericKind(TCTypeKind k)
{
    return (k >= DDS_TK_SHORT && k <= DDS_TK_BOOLEAN) || k == DDS_TK_CHAR || k == DDS_TK_UCHAR || k == DDS_TK_ENUM ||
           k == DDS_TK_LONGLONG || k == DDS_TK_ULONGLONG;
}

// The cast relies on Flattener::add, which allocates the larger header type exactly for entries of
// node type 1.
TypeCodeSeqHeaderVarInfo* asHeader(TypeCodeVarInfo* e)
{
    return e->m_seqNodeType == 1 ? reinterpret_cast<TypeCodeSeqHeaderVarInfo*>(e) : NULL;
}

// Releases the entry with its name and, for a sequence header, the list of marked indexes. m_value
// is left alone because the slot belongs to the value map.
void freeEntry(TypeCodeVarInfo* e)
{
    TypeCodeSeqHeaderVarInfo* h = asHeader(e);
    if (h != NULL) {
        SeqNumberNode* n = h->m_seqNoNodeHeader;
        while (n != NULL) {
            SeqNumberNode* next = n->nextNode;
            QNDealloc(NULL, n);
            n = next;
        }
    }
    QNDealloc(NULL, e->m_name);
    QNDealloc(NULL, e);
}

// Zeroed memory means absent, without a string buffer and with capacity 0, so the first setString
// on the value allocates.
AstValue* newValue()
{
    AstValue* v = static_cast<AstValue*>(QNMalloc(NULL, sizeof(AstValue)));
    if (v != NULL) {
        memset(v, 0, sizeof(*v));
    }
    return v;
}

void freeValue(AstValue* v)
{
    if (v != NULL) {
        QNDealloc(NULL, v->m_stringValue);
        QNDealloc(NULL, v);
    }
}

// The value under key, made (absent, empty) when missing; null when memory
// is exhausted.
AstValue* valueSlot(AstValueMap* map, const char* key)
{
    AstValueMap::iterator it = map->find(key);
    if (it != map->end()) {
        return it->second;
    }
    // The map stores bare pointers, and callers pass keys from stack buffers, so the entry needs a
    // copy that lives as long as it does.
    char* k = dupText(key);
    AstValue* v = newValue();
    if (k == NULL || v == NULL) {
        QNDealloc(NULL, k);
        freeValue(v);
        return NULL;
    }
    QNPair<AstValueMap::iterator, bool> r = map->insert(AstValueMap::value_type(k, v));
    // A refused insert leaves key and value owned here, so both are released before reporting
    // failure.
    if (!r.second) {
        QNDealloc(NULL, k);
        freeValue(v);
        return NULL;
    }
    return v;
}

// text may be null: room for length characters is made and quoted.
bool setString(AstValue* v, const char* text, QN_UINT32 length)
{
    // quote, text, quote, NUL
    QN_UINT64 need = (QN_UINT64)length + 3;
    // The size is worked out in 64 bits because length + 3 could wrap to a tiny number in 32 bits
    // and the copy would then overrun the buffer.
    if (need > 0xFFFFFFF0u) {
        return false;
    }
    // The buffer is replaced only when it is too small, so it is reused from sample to sample.
    // text must not point into v's own buffer, which is freed here before the copy.
    if (v->m_stringCapacity < need) {
        char* s = static_cast<char*>(QNMalloc(NULL, (unsigned)need));
        if (s == NULL) {
            return false;
        }
        QNDealloc(NULL, v->m_stringValue);
        v->m_stringValue = s;
        v->m_stringCapacity = (QN_UINT32)need;
    }
    v->m_stringValue[0] = '\'';
    if (text != NULL) { // null: the caller fills the characters in
        memcpy(v->m_stringValue + 1, text, length);
    }
    v->m_stringValue[length + 1] = '\'';
    v->m_stringValue[length + 2] = '\0';
    // The length counts the quotes but not the NUL: abc gives 5. String literals in the tree are
    // quoted too, and unquote strips both sides before they are compared.
    v->m_stringLength = length + 2;
    v->m_valType = DDS_TK_STRING;
    v->m_hasInt = false;
    return true;
}

// Parameters and fields share one map, and the leading colon, which clearValues tests for, keeps
// them apart. Parameter 12 gets the key :12. The longest key has ten digits and needs 12 bytes
// with its NUL, within the 16 that callers provide.
void paraKey(char* buffer, size_t size, QN_UINT32 index)
{
    snprintf(buffer, size, ":%u", index);
}

}  // namespace

/* ---- lists and maps ---- */

void DestroyAstVarInfo(AstVarInfo* list)
{
    while (list != NULL) {
        AstVarInfo* next = list->m_nextVarInfo;
        QNDealloc(NULL, list->m_name);
        QNDealloc(NULL, list);
        list = next;
    }
}

void DestroyTypeCodeVarInfo(TypeCodeVarInfo* list)
{
    while (list != NULL) {
        TypeCodeVarInfo* next = list->m_nextVarInfo;
        freeEntry(list);
        list = next;
    }
}

// Mode 0 keeps the slots because tree nodes (m_valueCache) and list entries (m_value) hold
// pointers to them. Modes 1 and 2 free entries, so mode 2 is for a map whose slots nobody will
// look at again.
static void clearValues(AstValueMap* map, int which) // 0 fields, 1 parameters, 2 all
{
    if (map == NULL) {
        return;
    }
    AstValueMap::iterator it = map->begin();
    while (it != map->end()) {
        const bool isPara = it->first[0] == ':';
        if (which == 0 && !isPara) {
            // Field entries stay allocated for the next sample; only their
            // values go.
            it->second->m_present = false;
            ++it;
            continue;
        }
        if ((which == 1 && !isPara) || (which == 0 && isPara)) {
            ++it;
            continue;
        }
        // The entry leaves the map before its key is freed, so the map does not work with released
        // text.
        char* key = const_cast<char*>(it->first);
        freeValue(it->second);
        it = map->erase(it);
        QNDealloc(NULL, key);
    }
}

void AstValueMapClearVarValue(AstValueMap* map)
{
    clearValues(map, 0);
}

void AstValueMapClearParaValue(AstValueMap* map)
{
    clearValues(map, 1);
}

void AstValueMapClear(AstValueMap* map)
{
    clearValues(map, 2);
}

// Frees the keys and their chains of parameter indexes. The map object itself stays with the
// caller, which deletes it separately.
void VarRelatedParaMapClear(VarRelatedParaMap* map)
{
    if (map == NULL) {
        return;
    }
    VarRelatedParaMap::iterator it = map->begin();
    while (it != map->end()) {
        char* key = const_cast<char*>(it->first);
        ParaIndex* p = it->second;
        while (p != NULL) {
            ParaIndex* next = p->m_nextPara;
            QNDealloc(NULL, p);
            p = next;
        }
        it = map->erase(it);
        QNDealloc(NULL, key);
    }
}

/* ---- resolution ---- */

QN_INT32 TraversalLeafNodeOfAst(const AstNode* ast, AstVarInfo** result, VarRelatedParaMap* paraMap)
{
    // A missing child is no error, so an operator with one operand needs no special case in the
    // recursion below.
    if (ast == NULL) {
        return 0;
    }
    // A field mentioned twice is listed twice. On failure the entries made so far stay in *result,
    // and the caller has to free them.
    if (ast->m_valueType == FIELD_TYPE_ASTNODE) {
        AstVarInfo* v = static_cast<AstVarInfo*>(QNMalloc(NULL, sizeof(AstVarInfo)));
        char* name = ast->m_stringVal == NULL ? NULL : dupText(ast->m_stringVal);
        if (v == NULL || name == NULL) {
            QNDealloc(NULL, v);
            QNDealloc(NULL, name);
            return -1;
        }
        v->m_name = name;
        v->m_used = false;
        v->m_nextVarInfo = *result;
        *result = v;
        return 0;
    }
    // Nodes outside this range of operators are not descended into, so the test depends on the
    // order of the enum values.
    if (ast->m_valueType < AND_TYPE_ASTNODE || ast->m_valueType > NOTEQUAL_TYPE_ASTNODE) {
        return 0;
    }
    const AstNode* l = ast->m_left;
    const AstNode* r = ast->m_right;
    // Records which parameters a field is compared with, for the type check later. It applies to a
    // field directly left of a parameter. For x > %0 AND x < %1 the chain of x ends up as 1, 0,
    // because each index goes in front.
    if (l != NULL && r != NULL && l->m_valueType == FIELD_TYPE_ASTNODE && r->m_valueType == PARA_TYPE_ASTNODE &&
        l->m_stringVal != NULL && paraMap != NULL) {
        ParaIndex* p = static_cast<ParaIndex*>(QNMalloc(NULL, sizeof(ParaIndex)));
        if (p == NULL) {
            return -1;
        }
        // In a parameter node m_floatVal carries the parameter's index, not a value to compare
        // with.
        p->m_index = (QN_UINT32)r->m_floatVal;
        VarRelatedParaMap::iterator it = paraMap->find(l->m_stringVal);
        if (it == paraMap->end()) {
            char* key = dupText(l->m_stringVal);
            QNPair<VarRelatedParaMap::iterator, bool> ins =
                key == NULL ? QNPair<VarRelatedParaMap::iterator, bool>(paraMap->end(), false)
                            : paraMap->insert(VarRelatedParaMap::value_type(key, (ParaIndex*)NULL));
            if (!ins.second) {
                QNDealloc(NULL, key);
                QNDealloc(NULL, p);
                return -1;
            }
            it = ins.first;
        }
        p->m_nextPara = it->second;
        it->second = p;
    }
    if (TraversalLeafNodeOfAst(l, result, paraMap) != 0) {
        return -1;
    }
    return TraversalLeafNodeOfAst(r, result, paraMap);
}

namespace {

// Builds the flat list depth first in declaration order.
struct Flattener {
    // Entries are appended at m_tail, which keeps declaration order, the order the evaluator walks
    // the sample in. On failure the partial list stays reachable from m_head and m_error says why.
    TypeCodeVarInfo* m_head;
    TypeCodeVarInfo* m_tail;
    QN_UINT32 m_count;
    const char* m_error;

    Flattener() : m_head(NULL), m_tail(NULL), m_count(0), m_error(NULL) {}

    TypeCodeVarInfo* add(const char* path, TCTypeKind kind, QN_INT32 nodeType)
    {
        // Sequence markers count towards the limit as well as fields. It stops a type that expands
        // too far, such as a large array of structs, before more memory is taken.
        if (++m_count > QNDDS_CFT_MAX_VARS) {
            m_error = "type has too many fields to filter";
            return NULL;
        }
        size_t size = nodeType == 1 ? sizeof(TypeCodeSeqHeaderVarInfo) : sizeof(TypeCodeVarInfo);
        TypeCodeVarInfo* e = static_cast<TypeCodeVarInfo*>(QNMalloc(NULL, (unsigned)size));
        char* name = dupText(path);
        if (e == NULL || name == NULL) {
            QNDealloc(NULL, e);
            QNDealloc(NULL, name);
            m_error = "memory exhausted";
            return NULL;
        }
        // Zeroing leaves the entry not needed, without a cached value, and for a header without an
        // end pointer or marked indexes.
        memset(e, 0, size);
        e->m_name = name;
        e->m_tcType = kind;
        e->m_seqNodeType = nodeType;
        if (m_tail == NULL) {
            m_head = e;
        } else {
            m_tail->m_nextVarInfo = e;
        }
        m_tail = e;
        return e;
    }

    // path + separator + name into out; false (with m_error) when too long.
    bool join(char* out, const char* path, const char* name, bool dot, QN_UINT32 indexRoom)
    {
        size_t n = strlen(name);
        if (dot && n > QNDDS_CFT_MAX_MEMBER_NAME) {
            m_error = "member name above 31 characters";
            return false;
        }
        size_t p = strlen(path);
        bool sep = dot && p > 0;
        // indexRoom holds back space for indexes that are added only while a sample is walked, so
        // that the composed names fit the fixed buffers in walkEntries and walkSequence.
        if (p + (sep ? 1 : 0) + n + indexRoom > QNDDS_CFT_MAX_PATH) {
            m_error = "field path above 255 characters";
            return false;
        }
        memmove(out, path, p);
        if (sep) {
            out[p++] = '.';
        }
        memcpy(out + p, name, n + 1);
        return true;
    }

    bool members(const TypeCodeHeader* tc, const char* path, QN_UINT32 indexRoom)
    {
        if (tc->m_tcType == DDS_TK_VALUETYPE) {
            const ValueTypeTypeCode* v = reinterpret_cast<const ValueTypeTypeCode*>(tc);
            // Inherited members go first under the same path, so the list treats them as lying
            // before the derived type's own members in the sample.
            if (v->m_base != NULL && !members(v->m_base, path, indexRoom)) {
                return false;
            }
            for (const StructMemTypeCode* m = v->m_members; m != NULL; m = m->m_nextMember) {
                if (!member(m, path, indexRoom)) {
                    return false;
                }
            }
            return true;
        }
        const StructTypeCode* s = reinterpret_cast<const StructTypeCode*>(tc);
        for (const StructMemTypeCode* m = s->m_members; m != NULL; m = m->m_nextMember) {
            if (!member(m, path, indexRoom)) {
                return false;
            }
        }
        return true;
    }

    bool member(const StructMemTypeCode* m, const char* path, QN_UINT32 indexRoom)
    {
        // The buffer has to last only for the recursion below, since add copies the path into the
        // entry.
        char child[QNDDS_CFT_MAX_PATH + 1];
        if (m->m_name == NULL || m->m_tc == NULL) {
            m_error = "member without name or type";
            return false;
        }
        if (!join(child, path, (const char*)m->m_name, true, indexRoom)) {
            return false;
        }
        return walk(m->m_tc, child, indexRoom, DDS_TK_STRUCT);
    }

    bool walk(const TypeCodeHeader* tc, const char* path, QN_UINT32 indexRoom, TCTypeKind parent)
    {
        switch (tc->m_tcType) {
        case DDS_TK_STRUCT:
        case DDS_TK_VALUETYPE:
            return members(tc, path, indexRoom);
        case DDS_TK_ARRAY:
            return array(reinterpret_cast<const ArrayTypeCode*>(tc), path, indexRoom);
        case DDS_TK_SEQUENCE:
            return sequence(reinterpret_cast<const SequenceTypeCode*>(tc), path, indexRoom);
        default:
            if (kindSize(tc->m_tcType) < 0) {
                // Unions and other layouts this list does not follow: a
                // field at or behind one cannot be found.
                return add(path, DDS_TK_UNKNOWN, -1) != NULL;
            }
            // Node type 0 marks a plain element directly inside a sequence and -1 a leaf
            // elsewhere; 1 and 2 mark the header and the end of a sequence.
            return add(path, tc->m_tcType, parent == DDS_TK_SEQUENCE ? 0 : -1) != NULL;
        }
    }

    bool array(const ArrayTypeCode* a, const char* path, QN_UINT32 indexRoom)
    {
        QN_UINT64 total = 1;
        for (QN_UINT32 d = 0; d < a->m_dimension; ++d) {
            total *= a->m_length[d];
            // Testing after each factor stops the product as soon as it passes the limit, before
            // further dimensions can make it grow.
            if (total > QNDDS_CFT_MAX_VARS) {
                m_error = "type has too many fields to filter";
                return false;
            }
        }
        const TypeCodeHeader* elem = a->m_elementTc;
        if (elem == NULL) {
            m_error = "array without element type";
            return false;
        }
        QN_UINT32 idx[16] = {0};
        // idx and suffix are sized for 16 dimensions. An array with more becomes one unknown
        // entry, which matters only to a filter that uses it or something behind it.
        if (a->m_dimension > 16) {
            return add(path, DDS_TK_UNKNOWN, -1) != NULL;
        }
        for (QN_UINT64 flat = 0; flat < total; ++flat) {
            char child[QNDDS_CFT_MAX_PATH + 1];
            // One index prints as at most [4294967295], which is 12 characters, hence 16 * 12 plus
            // the NUL.
            char suffix[16 * 12 + 1];
            size_t at = 0;
            for (QN_UINT32 d = 0; d < a->m_dimension; ++d) {
                at += (size_t)snprintf(suffix + at, sizeof(suffix) - at, "[%u]", idx[d]);
            }
            if (!join(child, path, suffix, false, indexRoom)) {
                return false;
            }
            // An array whose elements are arrays or sequences is not followed; its elements are
            // entered as unknown.
            bool ok = (elem->m_tcType == DDS_TK_ARRAY || elem->m_tcType == DDS_TK_SEQUENCE)
                          ? add(child, DDS_TK_UNKNOWN, -1) != NULL
                          : walk(elem, child, indexRoom, DDS_TK_ARRAY);
            if (!ok) {
                return false;
            }
            // Counts like an odometer with the last dimension fastest. Lengths 2 and 3 give
            // [0][0], [0][1], [0][2], [1][0], [1][1], [1][2], and the entries are read from the
            // sample in that order.
            for (QN_UINT32 d = a->m_dimension; d-- > 0;) {
                if (++idx[d] < a->m_length[d]) {
                    break;
                }
                idx[d] = 0;
            }
        }
        return true;
    }

    // Puts the layout of one element between a header and an end entry. A sequence s of structs
    // with a field x gives s (header), s.x and s (end), and the walker repeats the middle part for
    // each element it finds in the sample.
    bool sequence(const SequenceTypeCode* s, const char* path, QN_UINT32 indexRoom)
    {
        // Every enclosing sequence adds an index of up to 12 characters.
        const QN_UINT32 room = indexRoom + 12;
        if (strlen(path) + room > QNDDS_CFT_MAX_PATH) {
            m_error = "field path above 255 characters";
            return false;
        }
        TypeCodeVarInfo* head = add(path, DDS_TK_SEQUENCE, 1);
        if (head == NULL) {
            return false;
        }
        const TypeCodeHeader* elem = s->m_elementTc;
        bool ok;
        if (elem == NULL) {
            m_error = "sequence without element type";
            return false;
        }
        if (elem->m_tcType == DDS_TK_ARRAY || elem->m_tcType == DDS_TK_SEQUENCE) {
            ok = add(path, DDS_TK_UNKNOWN, 0) != NULL;
        } else {
            ok = walk(elem, path, room, DDS_TK_SEQUENCE);
        }
        if (!ok) {
            return false;
        }
        TypeCodeVarInfo* end = add(path, DDS_TK_SEQUENCE, 2);
        if (end == NULL) {
            return false;
        }
        // The end entry exists only now. With this pointer the walker can go on behind the
        // sequence, and the trimming step can keep the sequence whole.
        reinterpret_cast<TypeCodeSeqHeaderVarInfo*>(head)->m_end = end;
        return true;
    }
};

// Does the expression field f name an element of the sequence at path? Then
// *index is the element. An index in f where path goes on without one is
// stepped over (seq[1].inner[2].x names element 2 of seq.inner).
bool sequenceNameCompare(const char* path, const char* f, QN_UINT64* index)
{
    size_t i = 0;
    size_t j = 0;
    while (path[i] != '\0') {
        // Array indexes are part of path and match here as plain characters, so path a[0].s needs
        // a[0] in f.
        if (f[j] == path[i]) {
            ++i;
            ++j;
        } else if (f[j] == '[' && path[i] != '[') {
            while (f[j] != '\0' && f[j] != ']') {
                ++j;
            }
            if (f[j] != ']') {
                return false;
            }
            ++j;
        } else {
            return false;
        }
    }
    // Trace for path seq.inner and f seq[1].inner[2].x: seq matches, [1] is stepped over where
    // path has a dot, .inner matches, and f now stands at [2], the index returned. Without a
    // bracket here f names no element of this sequence.
    if (f[j] != '[') {
        return false;
    }
    QN_UINT64 v = 0;
    ++j;
    if (f[j] < '0' || f[j] > '9') {
        return false;
    }
    while (f[j] >= '0' && f[j] <= '9') {
        v = v * 10 + (QN_UINT64)(f[j] - '0');
        // Clamping after each digit keeps v from wrapping, so a very long number cannot turn into
        // a small, existing index.
        if (v > 0xFFFFFFFFull) {
            v = 0x100000000ull; // names no element a count can reach
        }
        ++j;
    }
    *index = v;
    return f[j] == ']';
}

bool markIndex(TypeCodeSeqHeaderVarInfo* h, QN_UINT64 index)
{
    // Sequence counts are 32-bit, so such an element cannot occur. Nothing is marked, the value
    // stays absent and a comparison with it is false.
    if (index > 0xFFFFFFFFull) {
        return true;
    }
    // The first 256 indexes have a flag each. Larger ones go on a list without duplicates, so
    // memory is taken only for high indexes the expression really names.
    if (index < 256) {
        h->m_seqNodeNo[index] = 1;
        return true;
    }
    for (SeqNumberNode* n = h->m_seqNoNodeHeader; n != NULL; n = n->nextNode) {
        if (n->m_seqNo == index) {
            return true;
        }
    }
    SeqNumberNode* n = static_cast<SeqNumberNode*>(QNMalloc(NULL, sizeof(SeqNumberNode)));
    if (n == NULL) {
        return false;
    }
    n->m_seqNo = (QN_UINT32)index;
    n->nextNode = h->m_seqNoNodeHeader;
    h->m_seqNoNodeHeader = n;
    return true;
}

// Called for the elements of a sequence while a sample is walked. Indexes below 256 cost one array
// access, higher ones a search through the list.
bool isMarked(const TypeCodeSeqHeaderVarInfo* h, QN_UINT32 index)
{
    if (index < 256) {
        return h->m_seqNodeNo[index] != 0;
    }
    for (const SeqNumberNode* n = h->m_seqNoNodeHeader; n != NULL; n = n->nextNode) {
        if (n->m_seqNo == index) {
            return true;
        }
    }
    return false;
}

}  // namespace

TypeCodeVarInfo* TraversalTypeCode(const TypeCodeHeader* typecode, const char** error)
{
    Flattener f;
    // The empty root path lets top-level members start without a dot. On success the caller owns
    // the list and releases it with DestroyTypeCodeVarInfo.
    bool ok = typecode != NULL && f.walk(typecode, "", 0, DDS_TK_NULL);
    if (!ok || f.m_head == NULL) {
        // A walk that failed half way leaves a partial list behind, which is freed here.
        DestroyTypeCodeVarInfo(f.m_head);
        if (error != NULL) {
            *error = f.m_error != NULL ? f.m_error : "type has no fields";
        }
        return NULL;
    }
    return f.m_head;
}

bool SelectedVarListWithAlignment(TypeCodeVarInfo** typecodeVarList, AstVarInfo* astVarList)
{
    // Mark what the expression uses.
    for (TypeCodeVarInfo* e = *typecodeVarList; e != NULL; e = e->m_nextVarInfo) {
        // An end entry repeats the header's name but stands for no value, so it is not matched.
        if (e->m_seqNodeType == 2) {
            continue;
        }
        TypeCodeSeqHeaderVarInfo* h = asHeader(e);
        for (AstVarInfo* v = astVarList; v != NULL; v = v->m_nextVarInfo) {
            QN_UINT64 index = 0;
            // A header matches on the name up to its own index: seq[1].inner[2].x marks index 1 on
            // seq and index 2 on seq.inner.
            bool match = h != NULL ? sequenceNameCompare(e->m_name, v->m_name, &index) : strcmp(e->m_name, v->m_name) == 0;
            if (!match) {
                continue;
            }
            if (h != NULL && !markIndex(h, index)) {
                return false;
            }
            e->m_needGetValue = true;
            v->m_used = true;
        }
    }
    // The last entry needed: a used entry, or the end of the outermost
    // sequence around it.
    TypeCodeVarInfo* last = NULL;
    TypeCodeVarInfo* outer = NULL; // outermost open header
    QN_UINT32 open = 0;
    for (TypeCodeVarInfo* e = *typecodeVarList; e != NULL; e = e->m_nextVarInfo) {
        if (e->m_seqNodeType == 1 && open++ == 0) {
            outer = e;
        }
        if (e->m_needGetValue) {
            // A field inside a sequence needs the whole outermost sequence. The walker goes over
            // its entries once per element, so the list must not be cut between header and end.
            last = outer != NULL ? reinterpret_cast<TypeCodeSeqHeaderVarInfo*>(outer)->m_end : e;
        }
        if (e->m_seqNodeType == 2 && --open == 0) {
            outer = NULL;
        }
    }
    if (last == NULL) {
        return true; // nothing found: the unknown fields fail the creation
    }
    // Fixed part: positions known in advance, unused entries removed.
    TypeCodeVarInfo** link = typecodeVarList;
    // pos is the offset behind the current field in the sample; evalPos is where the cursor stands
    // after the last entry that was kept. Both are exact up to the first string or sequence.
    QN_UINT32 pos = 0;
    QN_UINT32 evalPos = 0;
    bool variable = false;
    bool ok = true;
    bool reachedLast = false;
    TypeCodeVarInfo* insideFlag = NULL; // header whose flag its entries take
    while (*link != NULL && !reachedLast) {
        TypeCodeVarInfo* e = *link;
        reachedLast = e == last;
        const QN_INT32 size = kindSize(e->m_tcType);
        if (size < 0) {
            ok = false; // a used field at or behind a layout not followed
            break;
        }
        if (!variable && size > 0) {
            QN_UINT32 start = alignUp(pos, (QN_UINT32)size);
            pos = start + (QN_UINT32)size;
            if (!e->m_needGetValue) {
                *link = e->m_nextVarInfo;
                freeEntry(e);
                continue;
            }
            // Example: int a, short b, int c, with a and c used. a ends at 4, b covers 4 to 6 and
            // is removed, c starts at 8. The cursor stands at 4, which is already aligned, so c
            // gets offset 4.
            e->m_offset = (QN_INT32)(start - alignUp(evalPos, (QN_UINT32)size));
            evalPos = pos;
        } else if (!variable) {
            // Behind the first string or sequence, positions depend on the sample. This entry
            // still has a known start, aligned to 4 for its length word. Later entries stay in the
            // list whether used or not, because the cursor must pass them one by one.
            variable = true;
            e->m_offset = (QN_INT32)(alignUp(pos, 4) - alignUp(evalPos, 4));
        } else {
            e->m_offset = 0;
        }
        if (insideFlag != NULL) {
            // Entries of an outermost sequence, nested headers and the end included, take over the
            // flag of that outermost header.
            e->m_needGetValue = insideFlag->m_needGetValue;
            if (e == reinterpret_cast<TypeCodeSeqHeaderVarInfo*>(insideFlag)->m_end) {
                insideFlag = NULL;
            }
        } else if (e->m_seqNodeType == 1) {
            insideFlag = e;
        }
        link = &e->m_nextVarInfo;
    }
    // Entries behind the last needed one are dropped, so a sample is read no further than the
    // filter requires. After the break above, this frees the list from the entry that stopped the
    // loop.
    DestroyTypeCodeVarInfo(*link);
    *link = NULL;
    return ok;
}

bool UncorrectVarExist(const AstVarInfo* astVarList)
{
    // Relies on the m_used flags, so SelectedVarListWithAlignment has to run first.
    for (const AstVarInfo* v = astVarList; v != NULL; v = v->m_nextVarInfo) {
        if (!v->m_used) {
            return true;
        }
    }
    return false;
}

bool ContentFilterTopicParamterTypeExamine(const TypeCodeVarInfo* varList, VarRelatedParaMap* varRelatedParaMap,
                                           AstValueMap* paraValueMap)
{
    // Used at creation and again before new parameters take effect. It reads the chains that
    // TraversalLeafNodeOfAst built and looks each index up under its parameter key.
    for (const TypeCodeVarInfo* e = varList; e != NULL; e = e->m_nextVarInfo) {
        if (e->m_seqNodeType == 1 || e->m_seqNodeType == 2) {
            continue;
        }
        VarRelatedParaMap::iterator it = varRelatedParaMap->find(e->m_name);
        if (it == varRelatedParaMap->end()) {
            continue;
        }
        for (const ParaIndex* p = it->second; p != NULL; p = p->m_nextPara) {
            char key[16];
            paraKey(key, sizeof(key), p->m_index);
            AstValueMap::iterator v = paraValueMap->find(key);
            // The expression may use an index beyond the values supplied, such as %2 when two
            // parameters were given.
            if (v == paraValueMap->end()) {
                QNDDS_LOG(QNLOG_ERROR, "%s used unexpected parameter %d in the expression", e->m_name,
                          (int)p->m_index);
                return false;
            }
            const TCTypeKind kind = v->second->m_valType;
            bool fits;
            // A quoted parameter such as 'abc' is held as DDS_TK_STRING and is accepted for string
            // fields only.
            if (kind == DDS_TK_STRING) {
                fits = e->m_tcType == DDS_TK_STRING;
            } else {
                fits = isNumericKind(kind) &&
                       (isNumericKind(e->m_tcType) || kind == DDS_TK_CHAR || e->m_tcType == DDS_TK_STRING);
            }
            if (!fits) {
                QNDDS_LOG(QNLOG_ERROR, "The type of %s is not matched with the type of parameter %d", e->m_name,
                          (int)p->m_index);
                return false;
            }
        }
    }
    return true;
}

// Reads the parameters with the filter's own lexer, so they are written as they would be in an
// expression. Returns 0 on success, 1 when memory or the insert fails and 3 when a text is neither
// a number nor a quoted string. After a failure the map may hold the parameters before the bad
// one.
QN_INT32 ContentFilteredTopicSetExpressionParamtersIntoValueMap(AstValueMap* paraValueMap, const DDS_StringSeq* para)
{
    // Old parameters go first, so the slots below are new and the plain struct copy into one
    // cannot lose a string buffer.
    AstValueMapClearParaValue(paraValueMap);
    const DDS_ULong n = para == NULL ? 0 : DDS_StringSeq_get_length(para);
    for (DDS_ULong i = 0; i < n; ++i) {
        DDS_String* ref = DDS_StringSeq_get_reference(para, i);
        // A null element ends the list: later parameters are not read and their indexes are
        // missing from the map.
        if (ref == NULL || *ref == NULL) {
            break;
        }
        const char* text = *ref;
        QNDDSCFT_BUFFER_STATE b = qnddscft_scan_string(text);
        if (b == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "ContentFilteredTopicSetExpressionParamters bad allocate");
            return 1;
        }
        qnddscft_switch_to_buffer(b);
        YYSTYPE lval;
        const int token = qnddscftlex(b, &lval);
        // The exact integer lives in the scan buffer, so it is copied out before the buffer is
        // deleted.
        const bool hasInt = b->m_hasIntVal;
        const QN_INT64 intVal = b->m_intVal;
        qnddscft_delete_buffer(b);
        qnddscftlex_destroy();
        AstValue tmp;
        memset(&tmp, 0, sizeof(tmp));
        char* str = NULL;
        if (token == INTEGERVALUE || token == FLOATVALUE) {
            tmp.m_valType = DDS_TK_DOUBLE;
            tmp.m_doubleValue = lval.floatVal;
            // An integer keeps its exact 64-bit value beside the double, so that large numbers can
            // be compared without rounding.
            tmp.m_hasInt = token == INTEGERVALUE && hasInt;
            tmp.m_intValue = intVal;
        } else if (token == STRINGVALUE && lval.strVal != NULL && strlen(lval.strVal) == 3) {
            // Length 3 is quote, character, quote: 'A' becomes a DDS_TK_CHAR with value 65.
            // operandOf treats literals in the expression the same way.
            tmp.m_valType = DDS_TK_CHAR;
            tmp.m_doubleValue = (unsigned char)lval.strVal[1];
            tmp.m_hasInt = true;
            tmp.m_intValue = (unsigned char)lval.strVal[1];
            free(lval.strVal);
        } else if (token == STRINGVALUE && lval.strVal != NULL) {
            str = lval.strVal;
        } else {
            if (token == FIELDNAME || token == STRINGVALUE) {
                // These two tokens carry text that the receiver has to release, with free and not
                // with QNDealloc.
                free(lval.strVal);
            }
            QNDDS_LOG(QNLOG_ERROR, "Ast Parameter(%d, %s) type unrecognized.", (int)i, text);
            return 3;
        }
        char key[16];
        paraKey(key, sizeof(key), (QN_UINT32)i);
        AstValue* v = valueSlot(paraValueMap, key);
        bool stored = v != NULL;
        if (stored && str != NULL) {
            // setString adds quotes itself, so the pair from the lexer is left out: for 'abc' it
            // gets 3 characters starting at str + 1.
            stored = setString(v, str + 1, (QN_UINT32)strlen(str) - 2);
        } else if (stored) {
            *v = tmp;
        }
        free(str);
        if (!stored) {
            QNDDS_LOG(QNLOG_ERROR, "ContentFilteredTopicSetExpressionParamters bad allocate");
            return 1;
        }
        v->m_present = true;
    }
    return 0;
}

/* ---- evaluation ---- */

namespace {

// Read position over the sample's blocks: each holds the bytes from its read
// to its write offset.
struct Cursor {
    MessageBlock* m_block;
    QN_UINT32 m_rd;
    QN_UINT64 m_left;     // bytes from here to the chain's end
    QN_UINT32 m_total;    // bytes consumed since the body's start
    bool m_swap;
    AstValueMap* m_map;

    // Copies n bytes to out, or just moves past them when out is null. The amount is tested
    // against m_left first, so a read beyond the sample fails without moving the cursor.
    bool step(void* out, QN_UINT32 n)
    {
        if (n > m_left) {
            return false;
        }
        QN_UINT8* dst = static_cast<QN_UINT8*>(out);
        QN_UINT32 todo = n;
        while (todo > 0) {
            // Moves on from used-up and empty blocks. A value split between blocks, say 3 bytes in
            // one and 5 in the next, is put together chunk by chunk.
            while (m_block != NULL && m_rd >= m_block->m_wrPtr) {
                m_block = m_block->m_cont;
                m_rd = m_block == NULL ? 0 : m_block->m_rdPtr;
            }
            if (m_block == NULL) {
                return false;
            }
            QN_UINT32 chunk = m_block->m_wrPtr - m_rd;
            if (chunk > todo) {
                chunk = todo;
            }
            if (dst != NULL) {
                memcpy(dst, m_block->m_base + m_rd, chunk);
                dst += chunk;
            }
            m_rd += chunk;
            todo -= chunk;
        }
        m_left -= n;
        m_total += n;
        return true;
    }
    bool skip(QN_UINT32 n) { return step(NULL, n); }
    // Padding counts from the body's start, not from a memory address: with m_total at 5, align(4)
    // skips 3 bytes.
    bool align(QN_UINT32 a) { return skip(alignUp(m_total, a) - m_total); }
    bool u32(QN_UINT32* v)
    {
        if (!step(v, 4)) {
            return false;
        }
        if (m_swap) {
            *v = SwitchEndian32(*v);
        }
        return true;
    }
};

void swapBytes(QN_UINT8* b, QN_UINT32 n)
{
    // With n of 1 the loop does not run, so one-byte kinds pass through unchanged.
    for (QN_UINT32 i = 0; i < n / 2; ++i) {
        QN_UINT8 t = b[i];
        b[i] = b[n - 1 - i];
        b[n - 1 - i] = t;
    }
}

// Expects raw in host byte order. Integer kinds fill both m_intValue and m_doubleValue; float and
// double clear m_hasInt, which sends compare to the difference with a tolerance. memcpy is used
// because raw need not be aligned for the target type.
void convert(TCTypeKind kind, const QN_UINT8* raw, AstValue* v)
{
    v->m_valType = kind;
    v->m_hasInt = true;
    v->m_intUnsigned = false;
    switch (kind) {
    case DDS_TK_SHORT: {
        QN_INT16 x;
        memcpy(&x, raw, 2);
        v->m_intValue = x;
        break;
    }
    case DDS_TK_USHORT: {
        QN_UINT16 x;
        memcpy(&x, raw, 2);
        v->m_intValue = x;
        break;
    }
    case DDS_TK_INT:
    case DDS_TK_ENUM: {
        QN_INT32 x;
        memcpy(&x, raw, 4);
        v->m_intValue = x;
        break;
    }
    case DDS_TK_UINT: {
        QN_UINT32 x;
        memcpy(&x, raw, 4);
        v->m_intValue = x;
        break;
    }
    case DDS_TK_LONGLONG: {
        QN_INT64 x;
        memcpy(&x, raw, 8);
        v->m_intValue = x;
        break;
    }
    case DDS_TK_ULONGLONG: {
        QN_UINT64 x;
        memcpy(&x, raw, 8);
        // The bits are kept in the signed field, and m_intUnsigned tells compare to read them back
        // as unsigned.
        v->m_intValue = (QN_INT64)x;
        v->m_intUnsigned = true;
        v->m_doubleValue = (double)x;
        return;
    }
    case DDS_TK_FLOAT: {
        float x;
        memcpy(&x, raw, 4);
        v->m_doubleValue = x;
        v->m_hasInt = false;
        return;
    }
    case DDS_TK_DOUBLE: {
        double x;
        memcpy(&x, raw, 8);
        v->m_doubleValue = x;
        v->m_hasInt = false;
        return;
    }
    default: // boolean, char, unsigned char
        v->m_intValue = raw[0];
        break;
    }
    v->m_doubleValue = (double)v->m_intValue;
}

// Field slots live until the record goes, so a top-level leaf keeps its
// own and the map is searched only for element values.
AstValue* slotOf(Cursor& c, TypeCodeVarInfo* e, const char* name)
{
    // Compares pointers, not text: for a top-level leaf the walker passes e->m_name itself, for a
    // sequence element a name composed in a buffer.
    if (name != e->m_name) {
        return valueSlot(c.m_map, name);
    }
    if (e->m_value == NULL) {
        e->m_value = valueSlot(c.m_map, name);
    }
    return e->m_value;
}

// Consumes one field and stores its value when need is set. A field that is not needed is still
// skipped, so that the cursor is right for the next one.
bool walkLeaf(Cursor& c, TypeCodeVarInfo* e, const char* name, bool need)
{
    const QN_INT32 size = kindSize(e->m_tcType);
    if (size < 0 || e->m_tcType == DDS_TK_SEQUENCE) {
        return false;
    }
    if (size > 0) {
        // Alignment followed by m_offset is the way SelectedVarListWithAlignment computed the
        // offset, so the two have to be changed together.
        if (!c.align((QN_UINT32)size) || !c.skip((QN_UINT32)e->m_offset)) {
            return false;
        }
        if (!need) {
            return c.skip((QN_UINT32)size);
        }
        QN_UINT8 raw[8];
        if (!c.step(raw, (QN_UINT32)size)) {
            return false;
        }
        if (c.m_swap) {
            swapBytes(raw, (QN_UINT32)size);
        }
        AstValue* v = slotOf(c, e, name);
        if (v == NULL) {
            return false;
        }
        convert(e->m_tcType, raw, v);
        v->m_present = true;
        return true;
    }
    // String: 32-bit length counting its NUL, then the bytes.
    QN_UINT32 length = 0;
    // The length is tested against the bytes left before setString allocates, so a corrupt length
    // cannot ask for a huge buffer.
    if (!c.align(4) || !c.skip((QN_UINT32)e->m_offset) || !c.u32(&length) || length > c.m_left) {
        return false;
    }
    if (!need) {
        return c.skip(length);
    }
    AstValue* v = slotOf(c, e, name);
    // The length counts the NUL, which is skipped and not copied: abc arrives with length 4,
    // giving 3 characters and one skipped byte. A length of 0 is taken as an empty text.
    const QN_UINT32 chars = length == 0 ? 0 : length - 1;
    if (v == NULL || !setString(v, NULL, chars)) {
        return false;
    }
    if (!c.step(v->m_stringValue + 1, chars) || !c.skip(length - chars)) {
        return false;
    }
    v->m_stringValue[chars + 1] = '\'';
    v->m_present = true;
    return true;
}

bool walkSequence(Cursor& c, TypeCodeSeqHeaderVarInfo* h, const char* outerPrefix, size_t outerPathLength,
                  bool outerReferenced);

// Walks entries from..stop (exclusive). Inside a sequence's element,
// prefix is the element's indexed path and pathLength the sequence's own
// path length; names are the prefix and the rest of the entry's path.
// referenced: every enclosing element is one the expression names, so only
// values the expression can look up are stored.
bool walkEntries(Cursor& c, TypeCodeVarInfo* from, TypeCodeVarInfo* stop, const char* prefix, size_t pathLength,
                 bool referenced)
{
    for (TypeCodeVarInfo* e = from; e != stop && e != NULL; e = e->m_nextVarInfo) {
        TypeCodeSeqHeaderVarInfo* h = asHeader(e);
        if (h != NULL) {
            // At top level there is no enclosing element, so the sequence counts as referenced and
            // its own marks decide which elements are stored.
            if (!walkSequence(c, h, prefix, pathLength, prefix == NULL || referenced)) {
                return false;
            }
            // walkSequence has consumed the elements, so the walk resumes behind the end entry;
            // the loop's own step moves past it.
            e = h->m_end;
            if (e == NULL) {
                return false;
            }
            continue;
        }
        if (e->m_seqNodeType == 2) {
            continue;
        }
        if (prefix == NULL) {
            if (!walkLeaf(c, e, e->m_name, e->m_needGetValue)) {
                return false;
            }
            continue;
        }
        char name[QNDDS_CFT_MAX_PATH + 1];
        // With prefix seq[2], entry path seq.x and pathLength 3 the name becomes seq[2].x, the
        // form used in the expression.
        int n = snprintf(name, sizeof(name), "%s%s", prefix, e->m_name + pathLength);
        if (n < 0 || (size_t)n >= sizeof(name) || !walkLeaf(c, e, name, referenced)) {
            return false;
        }
    }
    return true;
}

bool walkSequence(Cursor& c, TypeCodeSeqHeaderVarInfo* h, const char* outerPrefix, size_t outerPathLength,
                  bool outerReferenced)
{
    QN_UINT32 count = 0;
    if (!c.align(4) || !c.skip((QN_UINT32)h->m_header.m_offset) || !c.u32(&count)) {
        return false;
    }
    TypeCodeVarInfo* first = h->m_header.m_nextVarInfo;
    // There is nothing to walk when the sequence is empty or its element type produced no entries.
    if (count == 0 || first == h->m_end) {
        return true;
    }
    // Every element takes at least one byte: a lying count ends here.
    if (count > c.m_left) {
        return false;
    }
    char path[QNDDS_CFT_MAX_PATH + 1];
    // Inside another element the outer path is replaced by its indexed form: prefix seq[2], header
    // seq.inner and outer length 3 give seq[2].inner.
    int n = outerPrefix == NULL ? snprintf(path, sizeof(path), "%s", h->m_header.m_name)
                                : snprintf(path, sizeof(path), "%s%s", outerPrefix, h->m_header.m_name + outerPathLength);
    if (n < 0 || (size_t)n >= sizeof(path)) {
        return false;
    }
    const size_t ownLength = strlen(h->m_header.m_name);
    for (QN_UINT32 i = 0; i < count; ++i) {
        char element[QNDDS_CFT_MAX_PATH + 1];
        int m = snprintf(element, sizeof(element), "%s[%u]", path, i);
        if (m < 0 || (size_t)m >= sizeof(element)) {
            return false;
        }
        // Elements that are not referenced are walked too, because the next one starts where this
        // one ends. Once an enclosing index is unmarked, nothing below it is stored.
        if (!walkEntries(c, first, h->m_end, element, ownLength, outerReferenced && isMarked(h, i))) {
            return false;
        }
    }
    return true;
}

// One side of a comparison, filled from a value slot or a literal in the tree. str is borrowed
// from there, so the operand must be used before the slot changes.
struct Operand {
    TCTypeKind kind;
    double d;
    bool hasInt;
    bool intUnsigned;
    QN_INT64 i;
    const char* str;
    QN_UINT32 strLength;
};

bool fromValue(const AstValue* v, Operand* o)
{
    o->kind = v->m_valType;
    o->d = v->m_doubleValue;
    o->hasInt = v->m_hasInt;
    o->intUnsigned = v->m_intUnsigned;
    o->i = v->m_intValue;
    o->str = v->m_stringValue;
    o->strLength = v->m_stringLength;
    return true;
}

bool operandOf(const AstNode* n, AstValueMap* res, Operand* o)
{
    memset(o, 0, sizeof(*o));
    switch (n->m_valueType) {
    case FIELD_TYPE_ASTNODE: {
        AstValue* v = static_cast<AstValue*>(n->m_valueCache);
        // The slot found on the first successful lookup is kept in the node, which ties the tree
        // to this one map.
        if (v == NULL) {
            if (n->m_stringVal == NULL) {
                return false;
            }
            AstValueMap::iterator it = res->find(n->m_stringVal);
            if (it == res->end()) {
                return false;
            }
            v = it->second;
            // Field slots stay until the record goes (evaluations are serialised).
            const_cast<AstNode*>(n)->m_valueCache = v;
        }
        // The slot outlives the sample, so m_present tells a value of this sample from an earlier
        // one. An element past the end of its sequence is absent, and the comparison is then
        // false.
        return v->m_present && fromValue(v, o);
    }
    case PARA_TYPE_ASTNODE: {
        char key[16];
        // Parameters are looked up each time and not cached, because setting new ones frees the
        // old slots.
        paraKey(key, sizeof(key), (QN_UINT32)n->m_floatVal);
        AstValueMap::iterator it = res->find(key);
        if (it == res->end()) {
            return false;
        }
        return fromValue(it->second, o);
    }
    case STRING_TYPE_ASTNODE: {
        if (n->m_stringVal == NULL) {
            return false;
        }
        size_t len = strlen(n->m_stringVal);
        // A single quoted character is treated as a number, so 'A' can be compared with a char
        // field or with 65.
        if (len == 3) {
            o->kind = DDS_TK_CHAR;
            o->hasInt = true;
            o->i = (unsigned char)n->m_stringVal[1];
            o->d = (double)o->i;
        } else {
            o->kind = DDS_TK_STRING;
            o->str = n->m_stringVal;
            o->strLength = (QN_UINT32)len;
        }
        return true;
    }
    case INT_TYPE_ASTNODE:
        o->kind = DDS_TK_INT;
        o->d = n->m_floatVal;
        o->hasInt = n->m_hasIntVal;
        o->i = n->m_intVal;
        return true;
    case FLOAT_TYPE_ASTNODE:
        o->kind = DDS_TK_DOUBLE;
        o->d = n->m_floatVal;
        return true;
    default:
        return false;
    }
}

// Floating results within 1e-05 of each other count as equal. A difference of 0.000004 satisfies
// equal, greater-or-equal and less-or-equal, but not greater, less or not-equal.
bool applyDifference(ASTNODETYPE op, double d)
{
    switch (op) {
    case EQUAL_TYPE_ASTNODE:
        return d > -kTolerance && d < kTolerance;
    case GREATER_TYPE_ASTNODE:
        return d > kTolerance;
    case GREATEREQUAL_TYPE_ASTNODE:
        return d >= -kTolerance;
    case LESS_TYPE_ASTNODE:
        return d < -kTolerance;
    case LESSEQUAL_TYPE_ASTNODE:
        return d <= kTolerance;
    case NOTEQUAL_TYPE_ASTNODE:
        return d > kTolerance || d < -kTolerance;
    default:
        return false;
    }
}

bool applyOrder(ASTNODETYPE op, int c)
{
    switch (op) {
    case EQUAL_TYPE_ASTNODE:
        return c == 0;
    case GREATER_TYPE_ASTNODE:
        return c > 0;
    case GREATEREQUAL_TYPE_ASTNODE:
        return c >= 0;
    case LESS_TYPE_ASTNODE:
        return c < 0;
    case LESSEQUAL_TYPE_ASTNODE:
        return c <= 0;
    case NOTEQUAL_TYPE_ASTNODE:
        return c != 0;
    default:
        return false;
    }
}

// Texts are held quoted; order compares what stands between the quotes.
void unquote(const Operand& o, const char** s, QN_UINT32* n)
{
    *s = o.str;
    *n = o.strLength;
    // The quotes must both be there to be stripped. An empty text is just the pair of quotes,
    // length 2, and becomes length 0.
    if (*n >= 2 && (*s)[0] == '\'' && (*s)[*n - 1] == '\'') {
        ++*s;
        *n -= 2;
    }
}

bool compare(ASTNODETYPE op, const Operand& l, const Operand& r)
{
    const bool ls = l.kind == DDS_TK_STRING;
    const bool rs = r.kind == DDS_TK_STRING;
    // A string against anything else is false for every operator, not-equal included.
    if (ls != rs) {
        return false;
    }
    if (ls) {
        const char* a;
        const char* b;
        QN_UINT32 na;
        QN_UINT32 nb;
        unquote(l, &a, &na);
        unquote(r, &b, &nb);
        // Compares bytes over the shorter length, and on a tie the shorter text comes first: 'ab'
        // is below 'abc', while 'ba' is above 'abc'.
        int c = memcmp(a, b, na < nb ? na : nb);
        if (c == 0) {
            c = na < nb ? -1 : (na > nb ? 1 : 0);
        }
        return applyOrder(op, c);
    }
    // With a float on the left, the other side is rounded to float as well. The literal 16777217
    // becomes 16777216 and equals a field holding that value; in double precision they would
    // differ by 1.
    if (l.kind == DDS_TK_FLOAT) {
        float d = (float)l.d - (float)r.d;
        return applyDifference(op, (double)d);
    }
    if (l.kind == DDS_TK_BOOLEAN && r.kind == DDS_TK_BOOLEAN) {
        // Two booleans compare by truth, so the raw bytes 1 and 2 count as equal.
        const bool a = l.i != 0;
        const bool b = r.i != 0;
        return applyOrder(op, a == b ? 0 : (a ? 1 : -1));
    }
    if (!isNumericKind(l.kind) && l.kind != DDS_TK_INT) {
        return false;
    }
    if (l.hasInt && r.hasInt) {
        // 128 bits hold signed and unsigned 64-bit values alike. An unsigned 18446744073709551615
        // stays above a signed -1, and 9007199254740993 differs from 9007199254740992, although
        // both give the same double.
        __int128 a = l.intUnsigned ? (__int128)(QN_UINT64)l.i : (__int128)l.i;
        __int128 b = r.intUnsigned ? (__int128)(QN_UINT64)r.i : (__int128)r.i;
        return applyOrder(op, a == b ? 0 : (a > b ? 1 : -1));
    }
    return applyDifference(op, l.d - r.d);
}

}  // namespace

bool EvaluateRelOpNode(const AstNode* ast, AstValueMap* res)
{
    if (ast == NULL || ast->m_left == NULL || ast->m_right == NULL) {
        return false;
    }
    Operand l;
    Operand r;
    // An absent field or parameter makes the comparison false whatever the operator is.
    if (!operandOf(ast->m_left, res, &l) || !operandOf(ast->m_right, res, &r)) {
        return false;
    }
    return compare(ast->m_valueType, l, r);
}

static bool rangeCompare(const AstNode* field, const AstNode* bound, ASTNODETYPE op, AstValueMap* res)
{
    // A temporary node borrows both children, so range checks follow the same operand rules as
    // plain comparisons. It owns nothing and needs no clean-up.
    AstNode n;
    memset(&n, 0, sizeof(n));
    n.m_valueType = op;
    n.m_left = const_cast<AstNode*>(field);
    n.m_right = const_cast<AstNode*>(bound);
    return EvaluateRelOpNode(&n, res);
}

// Returns 1.0 for true, 0.0 for false and -1.0 for a null or unexpected node. Callers test for
// exactly 1.0, so -1.0 counts as not true.
double EvaluateAstNode(const AstNode* ast, AstValueMap* res)
{
    if (ast == NULL) {
        return -1.0;
    }
    switch (ast->m_valueType) {
    case AND_TYPE_ASTNODE:
        return (EvaluateAstNode(ast->m_left, res) == 1.0 && EvaluateAstNode(ast->m_right, res) == 1.0) ? 1.0 : 0.0;
    case OR_TYPPE_ASTNODE:
        return (EvaluateAstNode(ast->m_left, res) == 1.0 || EvaluateAstNode(ast->m_right, res) == 1.0) ? 1.0 : 0.0;
    case NOT_TYPE_ASTNODE:
        // Whatever is not 1.0 becomes 1.0, so a comparison that was false because its field is
        // absent turns true under NOT.
        return EvaluateAstNode(ast->m_left, res) == 1.0 ? 0.0 : 1.0;
    case BETWEEN_TYPE_ASTNODE:
    case NOT_BETWEEN_TYPE_ASTNODE: {
        const AstNode* range = ast->m_right;
        if (range == NULL || range->m_valueType != TO_TYPE_ASTNODE) {
            return -1.0;
        }
        // Both bounds are inclusive: a field holding 5 satisfies BETWEEN 1 AND 5.
        if (ast->m_valueType == BETWEEN_TYPE_ASTNODE) {
            return (rangeCompare(ast->m_left, range->m_left, GREATEREQUAL_TYPE_ASTNODE, res) &&
                    rangeCompare(ast->m_left, range->m_right, LESSEQUAL_TYPE_ASTNODE, res))
                       ? 1.0
                       : 0.0;
        }
        // Tests for below the lower or above the upper bound instead of negating BETWEEN, so an
        // absent field gives 0.0 here as well.
        return (rangeCompare(ast->m_left, range->m_left, LESS_TYPE_ASTNODE, res) ||
                rangeCompare(ast->m_left, range->m_right, GREATER_TYPE_ASTNODE, res))
                   ? 1.0
                   : 0.0;
    }
    case EQUAL_TYPE_ASTNODE:
    case GREATER_TYPE_ASTNODE:
    case GREATEREQUAL_TYPE_ASTNODE:
    case LESS_TYPE_ASTNODE:
    case LESSEQUAL_TYPE_ASTNODE:
    case NOTEQUAL_TYPE_ASTNODE:
        return EvaluateRelOpNode(ast, res) ? 1.0 : 0.0;
    default:
        return -1.0;
    }
}

bool ContentFilteredTopicEvaluateFilterExp(ContentFilteredTopicImpl* self, MessageBlock* sample, bool littleEndian)
{
    // Without a sample or a filter there is nothing to reject, so the result is a pass.
    if (sample == NULL || self == NULL) {
        return true;
    }
    // The value map, the slots cached in tree and list, and the parameters are shared by
    // evaluations of this topic, so they run one at a time.
    QNThreadMutexAcquire(&self->m_filterLock);
    Cursor c;
    c.m_block = sample;
    c.m_rd = sample->m_rdPtr;
    c.m_left = 0;
    for (const MessageBlock* b = sample; b != NULL; b = b->m_cont) {
        // Blocks without unread bytes add nothing; subtracting regardless would wrap when the
        // write offset is below the read offset.
        if (b->m_wrPtr > b->m_rdPtr) {
            c.m_left += b->m_wrPtr - b->m_rdPtr;
        }
    }
    c.m_total = 0;
    c.m_swap = littleEndian != QNHostIsLittleEndian();
    c.m_map = self->m_varValueMap;
    // The tree is evaluated only after the walk has succeeded, so a sample too short for the
    // needed fields does not pass.
    bool pass = walkEntries(c, self->m_varList, NULL, NULL, 0, false) && EvaluateAstNode(self->m_ast, c.m_map) == 1.0;
    // Runs after a failed walk too, because values stored before the failure must not be taken for
    // values of the next sample.
    AstValueMapClearVarValue(self->m_varValueMap);
    QNThreadMutexRelease(&self->m_filterLock);
    return pass;
}

/* ---- the record ---- */

static ContentFilteredTopicImpl* recordNew(const char* name, const char* typeName, const char* filter,
                                           FilterAstNode* ast)
{
    // The allocations are made first and checked together, which leaves one clean-up path. ast is
    // taken over only on success; when null is returned the caller still has to free it.
    void* mem = QNMalloc(NULL, sizeof(ContentFilteredTopicImpl));
    char* nameCopy = dupText(name);
    char* typeCopy = dupText(typeName);
    char* filterCopy = dupText(filter);
    AstValueMap* values = new (std::nothrow) AstValueMap();
    VarRelatedParaMap* relations = new (std::nothrow) VarRelatedParaMap();
    if (mem == NULL || nameCopy == NULL || typeCopy == NULL || filterCopy == NULL || values == NULL ||
        relations == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "QNMalloc(NULL, %u %u %u %u %u %u) for ContentFilteredTopicImpl failed.",
                  (unsigned)sizeof(ContentFilteredTopicImpl), (unsigned)(strlen(name) + 1),
                  (unsigned)(strlen(typeName) + 1), (unsigned)(strlen(filter) + 1), (unsigned)sizeof(AstValueMap),
                  (unsigned)sizeof(VarRelatedParaMap));
        QNDealloc(NULL, mem);
        QNDealloc(NULL, nameCopy);
        QNDealloc(NULL, typeCopy);
        QNDealloc(NULL, filterCopy);
        delete values;
        delete relations;
        return NULL;
    }
    // Placement new runs the member constructors in memory from QNMalloc.
    // ContentFilterTopicDestroy is the counterpart, with an explicit destructor call followed by
    // QNDealloc.
    ContentFilteredTopicImpl* self = new (mem) ContentFilteredTopicImpl();
    self->m_base.m_kind = CONTENT_FILTER_TOPIC_KIND;
    self->m_base.m_typeName = typeCopy;
    self->m_base.m_typeRefName = NULL;
    self->m_base.m_typeSymbol = NULL;
    self->m_base.m_topicName = nameCopy;
    self->m_base.m_owner = NULL;
    self->m_base.m_userObject = NULL;
    self->m_base.m_tdCleanUpFunc = NULL;
    self->m_topic = NULL;
    self->m_filterExp = filterCopy;
    self->m_refCount = 0;
    self->m_ast = ast;
    self->m_varList = NULL;
    self->m_varValueMap = values;
    self->m_varRelatedParaMap = relations;
    QNThreadMutexInit(&self->m_filterLock);
    return self;
}

QN_INT32 ContentFilterTopicDestroy(ContentFilteredTopicImpl* self)
{
    if (self == NULL) {
        return 0;
    }
    QNDealloc(NULL, self->m_base.m_topicName);
    QNDealloc(NULL, self->m_base.m_typeName);
    QNDealloc(NULL, self->m_filterExp);
    // List entries and tree nodes point to value slots without owning them; the slots are freed
    // with the map contents below.
    DestroyTypeCodeVarInfo(self->m_varList);
    AstTreeFree(self->m_ast);
    // The maps hold bare pointers, so their keys and values have to be released before the map
    // objects are deleted.
    AstValueMapClear(self->m_varValueMap);
    VarRelatedParaMapClear(self->m_varRelatedParaMap);
    delete self->m_varValueMap;
    delete self->m_varRelatedParaMap;
    // Counterpart of the attach in ContentFilteredTopicImplBuild. m_topic is null when the record
    // was built without a related topic.
    if (self->m_topic != NULL) {
        TopicImplDetachObj(self->m_topic);
    }
    QNThreadMutexDestroy(&self->m_filterLock);
    self->~ContentFilteredTopicImpl();
    QNDealloc(NULL, self);
    return 0;
}

ContentFilteredTopicImpl* ContentFilteredTopicImplBuild(const char* name, TopicImpl* topic,
                                                        const TypeCodeHeader* typeCode, const char* filter,
                                                        const DDS_StringSeq* para)
{
    // topic may be null here: the type name is then empty and nothing is attached.
    // ContentFilterTopicNew is the entry that insists on a topic.
    if (name == NULL || filter == NULL || para == NULL) {
        return NULL;
    }
    FilterAstNode* ast = NULL;
    QNDDSCFT_BUFFER_STATE b = qnddscft_scan_string(filter);
    qnddscft_switch_to_buffer(b);
    int parsed = b == NULL ? 2 : qnddscftparse(b, &ast);
    qnddscft_delete_buffer(b);
    qnddscftlex_destroy();
    if (parsed != 0) {
        QNDDS_LOG(QNLOG_ERROR, "yyparse(%s) failed.", filter);
        return NULL;
    }
    const char* typeName = topic != NULL && topic->m_description.m_typeName != NULL ? topic->m_description.m_typeName : "";
    ContentFilteredTopicImpl* self = recordNew(name, typeName, filter, ast);
    if (self == NULL) {
        // recordNew did not take the tree over, so it is freed here.
        AstTreeFree(ast);
        return NULL;
    }
    if (topic != NULL) {
        self->m_base.m_owner = topic->m_description.m_owner;
        // m_topic is set together with the attach, so destroying a record that fails later also
        // detaches it.
        self->m_topic = topic;
        TopicImplAttachObj(topic);
    }
    AstVarInfo* vars = NULL;
    bool ok = false;
    const char* error = NULL;
    // The steps build on one another: parameters are loaded and fields collected before the list
    // is trimmed, and the type check needs the results of all of them. A break leaves ok false,
    // and the record is destroyed below.
    do {
        if (DDS_StringSeq_copy(&self->m_filterPara, para) == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "Contentfiltered topic parameter sequence copy failed.");
            break;
        }
        if (ContentFilteredTopicSetExpressionParamtersIntoValueMap(self->m_varValueMap, para) != 0) {
            break;
        }
        if (TraversalLeafNodeOfAst(self->m_ast, &vars, self->m_varRelatedParaMap) != 0) {
            QNDDS_LOG(QNLOG_ERROR, "Contentfiltered topic Traversal ast failed.");
            break;
        }
        if (typeCode == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "the type of %s gives no type code, its fields cannot be resolved.", typeName);
            break;
        }
        TypeCodeVarInfo* list = TraversalTypeCode(typeCode, &error);
        if (list == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "the type of %s cannot be filtered: %s.", name, error);
            break;
        }
        const bool reachable = SelectedVarListWithAlignment(&list, vars);
        // Stored in the record before the checks, so that destroying the record on failure frees
        // the list too.
        self->m_varList = list;
        // Tested before reachable, so a field that does not exist is reported as unknown even when
        // the layout also cannot be followed.
        if (UncorrectVarExist(vars)) {
            QNDDS_LOG(QNLOG_ERROR, "filterexp contains unknown varialbes.");
            break;
        }
        if (!reachable) {
            QNDDS_LOG(QNLOG_ERROR, "filterexp uses a field at or behind a member that cannot be filtered.");
            break;
        }
        ok = ContentFilterTopicParamterTypeExamine(self->m_varList, self->m_varRelatedParaMap, self->m_varValueMap);
    } while (false);
    // The names served only for resolution and are freed on success as well.
    DestroyAstVarInfo(vars);
    if (!ok) {
        ContentFilterTopicDestroy(self);
        return NULL;
    }
    return self;
}

ContentFilteredTopicImpl* ContentFilterTopicNew(const char* name, TopicImpl* topic, const char* filter,
                                                const DDS_StringSeq* para)
{
    if (topic == NULL) {
        return NULL;
    }
    const QNDDSTypePlugin* plugin = topic->m_typeInfo;
    // A type without a plugin or without a type-code function gives null here, which
    // ContentFilteredTopicImplBuild turns into a failed creation.
    const TypeCodeHeader* tc =
        plugin != NULL && plugin->m_typecodeFunc != NULL ? plugin->m_typecodeFunc(plugin->m_typeSupport) : NULL;
    return ContentFilteredTopicImplBuild(name, topic, tc, filter, para);
}

TopicImpl* ContentFilteredTopicGetRelatedTopic(ContentFilteredTopicImpl* self)
{
    return self == NULL ? NULL : self->m_topic;
}

const char* ContentFilteredTopicGetFilterExpression(ContentFilteredTopicImpl* self)
{
    return self == NULL ? NULL : self->m_filterExp;
}

DDS_ReturnCode_t ContentFilteredTopicGetExpressionParamters(ContentFilteredTopicImpl* self, DDS_StringSeq* para)
{
    if (self == NULL || para == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The lock keeps ContentFilteredTopicSetExpressionParamters from changing the sequence while
    // it is copied.
    QNThreadMutexAcquire(&self->m_filterLock);
    const bool copied = DDS_StringSeq_copy(para, &self->m_filterPara) != NULL;
    QNThreadMutexRelease(&self->m_filterLock);
    if (!copied) {
        QNDDS_LOG(QNLOG_ERROR, "copy filter_para failed.");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t ContentFilteredTopicSetExpressionParamters(ContentFilteredTopicImpl* self, const DDS_StringSeq* para)
{
    if (self == NULL || para == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // New values are read and checked in a map of their own, so a bad parameter leaves the active
    // set in force.
    AstValueMap* fresh = new (std::nothrow) AstValueMap();
    if (fresh == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "ContentFilteredTopicSetExpressionParamters bad allocate");
        return DDS_RETCODE_ERROR;
    }
    QNThreadMutexAcquire(&self->m_filterLock);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    QN_INT32 r = ContentFilteredTopicSetExpressionParamtersIntoValueMap(fresh, para);
    if (r != 0) {
        // 3 stands for a text that could not be read, which is the caller's error; other codes
        // come from memory or the insert.
        result = r == 3 ? DDS_RETCODE_BAD_PARAMETER : DDS_RETCODE_ERROR;
    } else if (!ContentFilterTopicParamterTypeExamine(self->m_varList, self->m_varRelatedParaMap, fresh)) {
        result = DDS_RETCODE_BAD_PARAMETER;
    } else {
        AstValueMapClearParaValue(self->m_varValueMap);
        AstValueMap::iterator it = fresh->begin();
        while (it != fresh->end()) {
            // Moving a node's key and value cannot fail once the old
            // parameters are gone, unless the tree node itself is refused.
            QNPair<AstValueMap::iterator, bool> ins = self->m_varValueMap->insert(*it);
            if (!ins.second) {
                ++it;
                continue;
            }
            // Key and value now belong to m_varValueMap. Taking the pair out of fresh keeps
            // AstValueMapClear below from freeing them.
            it = fresh->erase(it);
        }
        DDS_StringSeq_set_length(&self->m_filterPara, 0);
        if (DDS_StringSeq_copy(&self->m_filterPara, para) == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "ContentFilteredTopicSetExpressionParamters copy parameters failed.");
            result = DDS_RETCODE_ERROR;
        }
    }
    QNThreadMutexRelease(&self->m_filterLock);
    // Frees what was not moved: the whole new set when a check failed, nothing when each entry was
    // transferred.
    AstValueMapClear(fresh);
    delete fresh;
    return result;
}

QN_INT32 ContentFilteredTopicChangeRef(ContentFilteredTopicImpl* self, QN_INT32 changeCount)
{
    if (self == NULL) {
        return 0;
    }
    // changeCount may be negative. While the count is above 0, the participant refuses to delete
    // the topic.
    self->m_refCount += changeCount;
    return self->m_refCount;
}

QN_INT32 ContentFilteredTopicGetRef(ContentFilteredTopicImpl* self)
{
    return self == NULL ? 0 : self->m_refCount;
}

/* ---- participant level ---- */

ContentFilteredTopicImpl* DomainParticipantCreateContentFilteredTopic(DomainParticipantImpl* self, const char* name,
                                                                      TopicImpl* relatedTopic, const char* filterExp,
                                                                      const DDS_StringSeq* filterPara)
{
    if (self == NULL || name == NULL || relatedTopic == NULL || filterExp == NULL || filterPara == NULL) {
        QNDDS_LOG(QNLOG_ERROR,
                  "bad parameters: self(%08x), name(%08x), relatedTopic(%08x), filterExp(%08x), filterPara(%08x).",
                  (unsigned)(size_t)self, (unsigned)(size_t)name, (unsigned)(size_t)relatedTopic,
                  (unsigned)(size_t)filterExp, (unsigned)(size_t)filterPara);
        return NULL;
    }
    // Held from the lookup to the insert, so two threads cannot both find the name free and create
    // it.
    QNThreadMutexAcquire(&self->m_dpRscLock);
    ContentFilteredTopicImpl* cft = NULL;
    do {
        if (DomainParticipantLookupTopicDescription(self, name) != NULL) {
            QNDDS_LOG(QNLOG_ERROR, "repetitive ContentFilteredTopic name(%s).", name);
            break;
        }
        // Looks the related topic up by name and compares addresses, so a topic of the same name
        // in another participant is refused.
        if (DomainParticipantLookupTopicDescription(self, relatedTopic->m_description.m_topicName) !=
            &relatedTopic->m_description) {
            QNDDS_LOG(QNLOG_ERROR, "invalid topic or not belongs to the same DomainParticipant.");
            break;
        }
        cft = ContentFilterTopicNew(name, relatedTopic, filterExp, filterPara);
        if (cft == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "create ContentFilteredTopicImpl failed.");
            break;
        }
        // The map gets a key of its own, separate from the record's m_topicName, so that each can
        // be freed with its owner.
        char* key = dupText(name);
        QNPair<ContentFilteredTopicSeq::iterator, bool> ins =
            key == NULL ? QNPair<ContentFilteredTopicSeq::iterator, bool>(self->m_contentFilterTopics->end(), false)
                        : self->m_contentFilterTopics->insert(ContentFilteredTopicSeq::value_type(key, cft));
        if (!ins.second) {
            QNDDS_LOG(QNLOG_ERROR, "create ContentFilteredTopicImpl failed.");
            QNDealloc(NULL, key);
            // Destroying the record also detaches it from the related topic, so a failed insert
            // leaves no trace there.
            ContentFilterTopicDestroy(cft);
            cft = NULL;
        }
    } while (false);
    QNThreadMutexRelease(&self->m_dpRscLock);
    return cft;
}

DDS_ReturnCode_t DomainParticipantDeleteContentFilterTopic(DomainParticipantImpl* self,
                                                           ContentFilteredTopicImpl* topic)
{
    if (self == NULL || topic == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNThreadMutexAcquire(&self->m_dpRscLock);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    ContentFilteredTopicSeq::iterator it;
    // topic must point to a live record, since its owner and kind are read before the map confirms
    // that it is registered.
    if (topic->m_base.m_owner != self) {
        QNDDS_LOG(QNLOG_ERROR, "parameter topic is not belongs to this DomainParticipant.");
        result = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else if (topic->m_base.m_kind != CONTENT_FILTER_TOPIC_KIND ||
               (it = self->m_contentFilterTopics->find(topic->m_base.m_topicName)) ==
                   self->m_contentFilterTopics->end() ||
               it->second != topic) {
        QNDDS_LOG(QNLOG_ERROR, "parameter topic is not valid ContentFilterTopic.");
        result = DDS_RETCODE_BAD_PARAMETER;
    } else if (topic->m_refCount != 0) {
        QNDDS_LOG(QNLOG_ERROR,
                  "some DataReader still related with this ContentFilteredTopic, does not statified delete condition.");
        result = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else {
        // it was set by the find in the condition above, which has been evaluated whenever this
        // branch is reached.
        char* key = const_cast<char*>(it->first);
        self->m_contentFilterTopics->erase(it);
        QNDealloc(NULL, key);
        if (ContentFilterTopicDestroy(topic) < 0) {
            QNDDS_LOG(QNLOG_ERROR, "delete ContentFilterTopicDestroy failed.");
            result = DDS_RETCODE_ERROR;
        }
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return result;
}

DDS_ReturnCode_t DomainParticipantImplDeleteContentFilteredTopics(DomainParticipantImpl* self)
{
    // Deletes the topics that are not referenced and keeps the others, reporting
    // DDS_RETCODE_PRECONDITION_NOT_MET when one remains. self must not be null.
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    ContentFilteredTopicSeq::iterator it = self->m_contentFilterTopics->begin();
    while (it != self->m_contentFilterTopics->end()) {
        ContentFilteredTopicImpl* cft = it->second;
        if (cft->m_refCount > 0) {
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
            ++it;
            continue;
        }
        // Read before the record is destroyed, because the clean-up function is called after that.
        void* user = cft->m_base.m_userObject;
        TopicDescriptionCleanUpFunc clean = cft->m_base.m_tdCleanUpFunc;
        if (ContentFilterTopicDestroy(cft) < 0) {
            QNDDS_LOG(QNLOG_ERROR, "delete ContentFilterTopicDestroy failed.");
            return DDS_RETCODE_ERROR;
        }
        if (clean != NULL) {
            clean(user);
        }
        // The key is a separate copy, so it outlives the record; it is freed once the entry has
        // been erased.
        char* key = const_cast<char*>(it->first);
        it = self->m_contentFilterTopics->erase(it);
        QNDealloc(NULL, key);
    }
    return result;
}
