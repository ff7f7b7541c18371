/* One text line per type code and member, written the same from C and C++,
 * so that the codes two generators build for one IDL can be compared. Named
 * types inside others print by name only (a @shared member may name its own
 * struct). Member lines carry their type's name, so sorted texts compare
 * member by member (the C target lays bit-field runs out in reverse). */
#ifndef GEN_TEST_TYPECODE_TEXT_H
#define GEN_TEST_TYPECODE_TEXT_H
#include <stdio.h>

#include "TypeCodeKind.h"

/* Writes one type with no line end, so the caller can go on after it. Named types stop at their
   name, which is what ends the recursion: only sequences and arrays call back in for their element
   type. A sequence of at most 10 strings of at most 8 characters comes out as sequence<string<8>,
   10>. */
static void typeCodeInline(FILE* f, const TypeCodeHeader* tc)
{
    if (tc == NULL) {
        fprintf(f, "null");
        return;
    }
    switch (tc->m_tcType) {
    case DDS_TK_STRUCT: fprintf(f, "struct %s", (const char*)((const StructTypeCode*)tc)->m_name); break;
    case DDS_TK_VALUETYPE: fprintf(f, "valuetype %s", (const char*)((const ValueTypeTypeCode*)tc)->m_name); break;
    case DDS_TK_UNION: fprintf(f, "union %s", (const char*)((const UnionTypeCode*)tc)->m_name); break;
    case DDS_TK_ENUM: fprintf(f, "enum %s", (const char*)((const EnumTypeCode*)tc)->m_name); break;
    case DDS_TK_STRING: fprintf(f, "string<%u>", (unsigned)((const StringTypeCode*)tc)->m_maxlen); break;
    case DDS_TK_SEQUENCE: {
        const SequenceTypeCode* s = (const SequenceTypeCode*)tc;
        fprintf(f, "sequence<");
        typeCodeInline(f, s->m_elementTc);
        fprintf(f, ", %u>", (unsigned)s->m_maxlen);
        break;
    }
    case DDS_TK_ARRAY: {
        const ArrayTypeCode* a = (const ArrayTypeCode*)tc;
        unsigned i;
        fprintf(f, "array");
        /* Lengths go out in stored order, so 2 and 3 give array[2][3], followed by the element
           type. */
        for (i = 0; i < a->m_dimension; ++i)
            fprintf(f, "[%u]", (unsigned)a->m_length[i]);
        fprintf(f, " of ");
        typeCodeInline(f, a->m_elementTc);
        break;
    }
    /* Kinds without a case of their own go out as the number of the kind, so the line still tells
       them apart. */
    default: fprintf(f, "kind %d", (int)tc->m_tcType); break;
    }
}

/* Writes one line per member by following the next links; an empty list writes nothing. Only the
   list passed in is walked, so members of a base do not show up here. */
static void structMembersText(FILE* f, const char* typeName, const StructMemTypeCode* m)
{
    for (; m != NULL; m = m->m_nextMember) {
        fprintf(f, "%s member %s id=%u key=%d optional=%d: ", typeName, (const char*)m->m_name, (unsigned)m->m_memberId,
                (int)m->m_isKey, (int)m->m_isOptional);
        typeCodeInline(f, m->m_tc);
        fprintf(f, "\n");
    }
}

/* Writes the heading line and then the member lines. typeCodeInline leaves the heading open; each
   branch below adds its own details and must close the line itself, or the first member would run
   on from the heading. */
static void typeCodeText(FILE* f, const char* typeName, const TypeCodeHeader* tc)
{
    fprintf(f, "%s: ", typeName);
    typeCodeInline(f, tc);
    /* The text null has already been written; returning here keeps the switch from reading the
       kind through a null pointer. */
    if (tc == NULL) {
        fprintf(f, "\n");
        return;
    }
    switch (tc->m_tcType) {
    case DDS_TK_STRUCT: {
        const StructTypeCode* s = (const StructTypeCode*)tc;
        fprintf(f, " extensibility=%d members=%u\n", (int)s->m_extensibilityKind, (unsigned)s->m_memCount);
        structMembersText(f, typeName, s->m_members);
        break;
    }
    case DDS_TK_VALUETYPE: {
        const ValueTypeTypeCode* v = (const ValueTypeTypeCode*)tc;
        fprintf(f, " extensibility=%d modifier=%d members=%u base=", (int)v->m_extensibilityKind, (int)v->m_modifier,
                (unsigned)v->m_memCount);
        /* A type without a base shows base=null through the null branch of typeCodeInline. */
        typeCodeInline(f, v->m_base);
        fprintf(f, "\n");
        structMembersText(f, typeName, v->m_members);
        break;
    }
    case DDS_TK_UNION: {
        const UnionTypeCode* u = (const UnionTypeCode*)tc;
        const UnionMemTypeCode* m;
        fprintf(f, " extensibility=%d members=%u default=%u switch=", (int)u->m_extensibilityKind,
                (unsigned)u->m_memCount, (unsigned)u->m_defaultIndex);
        typeCodeInline(f, u->m_switchTc);
        fprintf(f, "\n");
        for (m = u->m_members; m != NULL; m = m->m_nextMember) {
            unsigned i;
            fprintf(f, "%s case %s id=%u labels=", typeName, (const char*)m->m_name, (unsigned)m->m_memberId);
            /* The comma goes before every label but the first, so labels 1 and 2 give labels=1,2. */
            for (i = 0; i < m->m_labelCount; ++i)
                fprintf(f, "%s%d", i ? "," : "", (int)m->m_labels[i]);
            fprintf(f, ": ");
            typeCodeInline(f, m->m_tc);
            fprintf(f, "\n");
        }
        break;
    }
    case DDS_TK_ENUM: {
        const EnumTypeCode* e = (const EnumTypeCode*)tc;
        const EnumMemTypeCode* m;
        fprintf(f, " bits=%u\n", (unsigned)e->m_bitBound);
        /* The cast gives a negative value one fixed spelling: with 32-bit ints, -1 prints as
           4294967295 whether the field is signed or not. */
        for (m = e->m_members; m != NULL; m = m->m_nextMember)
            fprintf(f, "%s enumerator %s=%u\n", typeName, (const char*)m->m_name, (unsigned)m->m_value);
        break;
    }
    default: fprintf(f, "\n"); break;
    }
}

/* The types of the IDL test set that have a type code, by their C name. */
#define GEN_TYPECODE_TYPES(X)                                                                                          \
    X(Common_Stamp) X(Common_Unit) X(Primitives) X(Texts) X(Arrays) X(Shape) X(ColoredShape) X(Flags) X(Node)          \
    X(ByLong) X(Mode) X(ByEnum) X(Stamp2) X(StampPair) X(Unit2) X(ByLong2) X(Outer_Inner_Holder) X(Outer_Keyed)         \
    X(ShapeAlias) X(Color) X(Pick) X(Base) X(Exact) X(MutableExact) X(KeyStr) X(Frame) X(Small) X(Nest) X(Grid)

#endif
